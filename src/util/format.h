// SPDX-License-Identifier: MIT
// printf-style formatting of a message with arguments into a string of its
// own length: a message is never cut.
#ifndef QUARVEL_UTIL_FORMAT_H_
#define QUARVEL_UTIL_FORMAT_H_

#include <string>

namespace quarvel {

std::string FormatMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace quarvel

#endif  // QUARVEL_UTIL_FORMAT_H_
