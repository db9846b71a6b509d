// SPDX-License-Identifier: MIT
// Where plain lines go: line mode's messages and closing totals, and the
// notice of an exhausted heap there. A presenter that prints is handed a
// sink, so a test can collect what it would print.
#ifndef QUARVEL_SCREEN_LINE_SINK_H_
#define QUARVEL_SCREEN_LINE_SINK_H_

#include <string_view>

namespace quarvel {

class LineSink {
 public:
  virtual ~LineSink() = default;

  // One line; `text` holds no line feed of its own that the sink must keep.
  virtual void Line(std::string_view text) = 0;
};

// Standard output as a sink: `text` and a line feed, control bytes shown as
// '?' so that no text can steer the terminal.
class StandardOutputLines : public LineSink {
 public:
  void Line(std::string_view text) override;
};

}  // namespace quarvel

#endif  // QUARVEL_SCREEN_LINE_SINK_H_
