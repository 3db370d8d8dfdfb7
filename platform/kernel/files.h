// The program's folders and files as the operating system keeps them: what
// KERNEL's file calls need, in terms of no Windows 3.1 type, so that a file
// that talks to Windows itself can provide it. Internal to platform/.
//   files_posix.cpp, instance_posix.cpp     Linux
//   files_win32.cpp, folder_win32.cpp,      Windows
//   instance_win32.cpp
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform::kernel {

// The name that ScopeSystemFolder gave this copy's folder; empty when none.
std::string& Scope();

// The user's private folder that GetSystemDirectory names, made if need be,
// and this copy's folder inside it. Empty when it cannot be made, or is a
// link, or is not the user's alone.
//   Linux: DOVRELIN_SYSTEM_DIR if set; else the first of dovrelin in
//   XDG_RUNTIME_DIR (when that is the user's own), /tmp/dovrelin-UID and
//   .cache/dovrelin-HOST in the home folder that is, or can be made, the
//   user's alone (a link, or a folder of someone else's or that others may
//   write to, is passed over; errno says why for the first); the scope's
//   folder inside it, shared by the copies of one scope, of which the lock
//   lets one run.
//   Windows: DOVRELIN_SYSTEM_DIR if set, else %LOCALAPPDATA%\Dovrelin; a
//   folder of this copy's own inside it (the scope and the process number),
//   held while the copy runs, so that a copy that starts can tell it from
//   the folder of a copy that was killed, which it removes.
std::string SystemDirectory();

// Where GetTempFileName makes its files, in the order it tries them: on
// Linux TMPDIR (or /tmp), then, where every name there is taken (another
// user can take them all in a shared folder), the private folder; on Windows
// this copy's folder, so that a killed copy's file goes with it. None when
// there is no such folder.
std::vector<std::string> TempFolders();
// Before a temporary file is made: lets go of the files whose names the
// program removed, and removes the files of this stem that killed copies
// left where copies share the folder (Linux).
void SweepTempFolder(const std::string& folder, const std::string& stem);
// The number that GetTempFileName starts its search from.
unsigned ProcessNumber();

enum class Created { Made, Taken, Failed };
// Makes a new, empty file for the user alone under a name nothing has,
// never through a link: Taken when the name is in use.
Created CreateTempFile(const std::string& path);

// Opens a new file for writing, for the user alone: whatever has the name
// (a file, a link, a hard link to another file) is removed first, never
// written through. -1 on failure, or when a folder has the name.
int CreateReplacing(const std::string& path);
// Writes all of `size` bytes; false when the file took fewer.
bool WriteAll(int file, const void* data, std::size_t size);
bool CloseFile(int file);
bool RemoveFile(const std::string& path);
// A file's bytes; none when it cannot be read.
std::vector<unsigned char> ReadWholeFile(const std::string& path);
// Keeps other programs from removing or changing a file while this copy
// uses it, as Windows keeps a font file that it has added: a number to let go
// of it by, or -1 when it cannot be held. On Linux, where a file's name cannot
// be kept from its owner and the file is in the user's private folder, every
// file counts as held.
int HoldFile(const std::string& path);
void LetGoOfFile(int held);
// Whether a path names its file from the root (and drive) rather than from
// the current folder.
bool IsAbsolutePath(const std::string& path);

// Removes the temporary files this copy still holds, and lets go of them.
void RemoveHeldTempFiles();
// Lets go of the temporary files this copy holds whose names are gone, and
// takes this copy's folder away once it is empty (and the user's folder,
// when this copy made it and nothing else is in it): the end of a copy.
void ReleaseFolders();

} // namespace platform::kernel
