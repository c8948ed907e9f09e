// Qt-free port implementations for the tests: recorded messages and beeps,
// scripted answers, in-memory settings and a fixed font list.
#pragma once
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "foundation/ports.h"
#include "render/font_table.h"

namespace q::test {

class RecordingUi : public Ui {
 public:
  std::vector<unsigned> beeps;
  std::vector<MessageSpec> messages;
  std::deque<int> answers;  // next answers to showMessage; 1 when empty
  std::vector<std::string> fontQuestions;
  int missingFontAnswer = -1;
  bool shift = false;
  // Progress window: what was opened, how many steps were taken; the step
  // numbered cancelAtStep (1-based) answers Esc.
  std::vector<std::string> progressOpened;
  std::vector<std::string> progressMessages;
  int progressSteps = 0;
  int progressCloses = 0;
  int cancelAtStep = -1;

  void beep(unsigned type) override { beeps.push_back(type); }
  int showMessage(const MessageSpec& m) override {
    messages.push_back(m);
    if (answers.empty()) return 1;
    int a = answers.front();
    answers.pop_front();
    return a;
  }
  bool shiftHeld() override { return shift; }
  void progressOpen(std::string_view message, int64_t, bool) override {
    progressOpened.emplace_back(message);
  }
  void progressMessage(std::string_view message) override {
    progressMessages.emplace_back(message);
  }
  bool progressStep(int64_t) override { return ++progressSteps == cancelAtStep; }
  void progressClose() override { ++progressCloses; }
  int askMissingFont(std::string_view name, const std::vector<std::string>&) override {
    fontQuestions.emplace_back(name);
    return missingFontAnswer;
  }
};

// Installs a RecordingUi for the lifetime of the object.
class ScopedUi {
 public:
  ScopedUi() { setUi(&ui); }
  ~ScopedUi() { setUi(nullptr); }
  RecordingUi ui;
};

class MemorySettings : public Settings {
 public:
  std::map<std::string, std::string> values;  // "file|section|key"
  static std::string key(std::string_view f, std::string_view s, std::string_view k) {
    return std::string(f) + "|" + std::string(s) + "|" + std::string(k);
  }
  std::string readString(std::string_view f, std::string_view s, std::string_view k,
                         std::string_view fallback) override {
    auto it = values.find(key(f, s, k));
    return it == values.end() ? std::string(fallback) : it->second;
  }
  int readInt(std::string_view f, std::string_view s, std::string_view k, int fallback) override {
    auto it = values.find(key(f, s, k));
    return it == values.end() ? fallback : std::atoi(it->second.c_str());
  }
  void writeString(std::string_view f, std::string_view s, std::string_view k,
                   std::string_view v) override {
    values[key(f, s, k)] = std::string(v);
  }
};

// A fixed list of families; "Arial" and "Times New Roman" stand in for the
// Liberation faces as on a Linux desktop.
class FixedFontCatalog : public FontCatalog {
 public:
  std::vector<std::string> list{"DejaVu Sans", "Liberation Mono", "Liberation Sans",
                                "Liberation Serif"};
  std::vector<std::string> families() override { return list; }
  std::string substituteFor(std::string_view name) override {
    if (name == "Arial" || name == "Helvetica") return "Liberation Sans";
    if (name == "Times New Roman" || name == "Times") return "Liberation Serif";
    if (name == "Courier New" || name == "Courier") return "Liberation Mono";
    return {};
  }
  std::string defaultSans() override { return "DejaVu Sans"; }
};

// Builds the font table from the fixed list.
void UseFixedFonts();

// A scratch folder removed at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string SourceDir();

}  // namespace q::test
