// Finding files whatever the case of their names on disk.
//
// Command files, settings and data files name files in upper case (SESSION.DAT,
// IX01.DAT) while users on Linux often keep them in lower or mixed case. Every
// reader of the engine opens files through FindExistingPath, and every writer
// picks its target through ResolvePathForWriting, so that a name matches the
// same file everywhere.
//
// Matching is done one path component at a time (directory parts included):
//  - an entry whose name matches exactly always wins;
//  - otherwise an entry whose name matches ignoring ASCII case is taken;
//  - when several entries differ from the name only in case and none matches
//    exactly, the first of them in byte order is taken (so "Session.dat" is
//    preferred to "session.DAT"); the choice is the same on every run.
// "." and ".." components and the root are kept as they are.
#pragma once

#include <filesystem>
#include <optional>

namespace lumavert {

// The existing file or directory that `name` denotes, or nothing when some
// component of it has no match.
std::optional<std::filesystem::path> FindExistingPath(const std::filesystem::path& name);

// True when FindExistingPath finds something.
bool ExistsIgnoringCase(const std::filesystem::path& name);

// The path to create or replace for `name`: the existing match when there is
// one (a second file differing only in case would shadow it for later
// look-ups); otherwise the directory parts are matched as far as they exist
// and the rest keeps the spelling given, so new files get the caller's name.
std::filesystem::path ResolvePathForWriting(const std::filesystem::path& name);

}  // namespace lumavert
