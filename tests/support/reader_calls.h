// SPDX-License-Identifier: MIT
// The configuration readers called as tests call them: with a file name
// alone, returning -1 when the file cannot be opened and 0 otherwise, the
// messages they show going to the messages a fixture collects (see
// CollectReaderMessages), and a fatal stop shown there too and thrown as
// FatalStopped.
#ifndef QUARVEL_TESTS_SUPPORT_READER_CALLS_H_
#define QUARVEL_TESTS_SUPPORT_READER_CALLS_H_

#include <string>
#include <vector>

#include "sources/area_list.h"

namespace quarvel::testing {

int ReadKelvoAreaFile(AreaList& list, const std::string& fileName);
int ReadFastEchoConfig(AreaList& list, const std::string& fileName);
int ReadXmailAreas(AreaList& list, const std::string& fileName);

// Where the readers' messages go from now on (null: nowhere).
void CollectReaderMessages(std::vector<std::string>* messages);

}  // namespace quarvel::testing

#endif  // QUARVEL_TESTS_SUPPORT_READER_CALLS_H_
