// The working folder of one running program: its result tables, report files
// and other scratch files live in WORK/<token>/ of the installation, so that
// several programs on one installation never share them. The folder is held
// with a lock (flock on the folder) for the program's life; a start removes
// the folders whose lock is free (their programs died), never a held one.
#pragma once
#include <cstdint>
#include <string>

constexpr const char* kWorkingFolders = "WORK";

// Makes the program's folder inside installation_dir (relative names below
// stay relative to it) after removing the folders of programs that are gone.
// The folders follow the installation directory's mode: the owner's only
// (0700), or the group's too when the installation is shared with a group.
// False with a message when no folder could be made.
bool working_folder_open(const std::string& installation_dir, std::string* error);
// Removes the folder with everything in it and lets the lock go. Safe to call
// twice, and without a folder.
void working_folder_close();
// "WORK/<token>/" relative to the installation directory, "" when none is open.
const char* working_folder();
// The folder's token (8 hex digits of it), 0 when none is open.
uint32_t working_folder_token();
// Removes, inside installation_dir, the folders of programs that are gone;
// returns how many were removed.
int working_folders_clean(const std::string& installation_dir);
