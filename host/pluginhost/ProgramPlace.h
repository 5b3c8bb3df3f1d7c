// Where the running program is: in its build folder, beside the bundle and the editors' files the
// build made, or installed below a prefix, with its bundle in the prefix's library folder.
#pragma once

#include <filesystem>

// The folder that holds the running program.
std::filesystem::path ProgramFolder();

// The prefix the running program is installed below, found from its own place; empty when its
// bundle is not where an install puts it (a build folder's program, or a damaged install).
std::filesystem::path InstalledPrefix();

// Where an install below thePrefix puts the plug-in bundle.
std::filesystem::path InstalledBundle(const std::filesystem::path& thePrefix);
