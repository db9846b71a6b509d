// SPDX-License-Identifier: MIT
// The area lists of the software sysops run today, each named on the command
// line: Husky's fidoconfig, CrashMail II's prefs, JamNNTPd's groups, a walk
// of a directory tree, and base paths given as arguments. Each reader appends
// the JAM areas its source holds to `list` in the source's order and tells
// its progress, and every line it cannot understand ("FILE:LINE: what is
// wrong"), to `reporter`; such a line is passed over. `opened` false: the
// source itself could not be opened, and nothing was appended or shown.
#ifndef QUARVEL_SOURCES_AREA_SOURCES_H_
#define QUARVEL_SOURCES_AREA_SOURCES_H_

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sources/area_list.h"
#include "sources/area_readers.h"
#include "sources/directory_lister.h"
#include "sources/source_reporter.h"

namespace quarvel {

// The files read when a source option names none, after the environment
// variable (see DefaultSourceFile).
constexpr const char* kFidoconfigVariable = "FIDOCONFIG";
inline const std::vector<std::string> kFidoconfigDefaultFiles = {"/etc/fido/config", "/usr/local/etc/fido/config"};
constexpr const char* kCrashMailVariable = "CMCONFIGFILE";
inline const std::vector<std::string> kCrashMailDefaultFiles = {"crashmail.prefs", "/etc/ftn/crashmail.prefs"};
inline const std::vector<std::string> kJamNntpdDefaultFiles = {"/etc/jamnntpd.groups"};

// The file a source reads when no file is given: `variable`'s value when it
// is set and not empty; else the first of `candidates` that names an existing
// regular file; else the first candidate (which then cannot be opened).
// `candidates` must not be empty.
std::string DefaultSourceFile(const std::optional<std::string>& variable, const std::vector<std::string>& candidates);

// An environment variable's value, or nothing when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;

// What a fidoconfig file may refer to beyond its own lines.
struct FidoconfigContext {
  EnvironmentLookup environment;  // may be empty: then no variable is set
  std::string os;                 // the value of [OS]: "UNIX", or "WIN" on Windows
};

// Husky's fidoconfig (hpt, hptutil, GoldED+): EchoArea, LocalArea,
// NetmailArea, BadArea and DupeArea lines of base type JAM or Squish (each
// area with its format), with includes,
// variables and conditions as fidoconfig itself reads them.
ReadOutcome ReadFidoconfig(AreaList& list, const std::string& fileName, const FidoconfigContext& context,
                           SourceReporter& reporter);

// CrashMail II's prefs file: AREA, NETMAIL and LOCALAREA lines of type JAM.
ReadOutcome ReadCrashMailPrefs(AreaList& list, const std::string& fileName, SourceReporter& reporter);

// JamNNTPd's groups file: every group line is a JAM area.
ReadOutcome ReadJamNntpdGroups(AreaList& list, const std::string& fileName, SourceReporter& reporter);

// Every JAM and Squish base under `directory`: each regular file whose name
// ends in .jhr (JAM) or .sqd (Squish) in any letter case, found by walking the
// tree through `lister`, sorted by base path. Links to directories are not followed; a subdirectory that
// cannot be listed is a message and the walk goes on. `opened` is false when
// `directory` itself cannot be listed.
ReadOutcome ScanForJamBases(AreaList& list, const std::string& directory, DirectoryLister& lister,
                            SourceReporter& reporter);

// A base path given as an argument: the area `argument` names (a trailing
// backslash dropped, as for a single base path). When it ends in .jhr, .jdx,
// .jdt, .sqd, .sqi or .sql in any letter case and names an existing file, the
// base path is the name without that extension; the tag stays the argument.
// The format is `format` when given; else JAM when the base's .JHR exists,
// else Squish when its .SQD exists, else JAM (whose check then says which
// file it cannot open).
void AddBasePathArgument(AreaList& list, const std::string& argument,
                         std::optional<AreaFormat> format = std::nullopt);

}  // namespace quarvel

#endif  // QUARVEL_SOURCES_AREA_SOURCES_H_
