// Running the built binary under /bin/sh, in a scratch folder of its own.
#pragma once

#include <string>

struct Outcome {
  std::string out;
  std::string err;
  int status; // exit status, or 128 + signal number
};

class Scratch {
public:
  Scratch();
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const std::string& dir() const { return dir_; }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  void write(const std::string& name, const std::string& bytes) const;
  // Runs a shell command in the folder, with $DIASET naming the binary, and groff's font path
  // the build's own (see run.cpp).
  Outcome run(const std::string& command) const;

private:
  std::string root_; // the folder that holds dir_ (run.cpp)
  std::string dir_;
};

std::string read_file(const std::string& path);

// The bytes as one word of the shell's, whatever they hold: a path in a folder named with a
// space or a quote.
std::string shell_word(const std::string& bytes);

// The command that runs a program of the build, its path one word of the shell's: in a cross
// build, under its emulator.
std::string program(const std::string& path);

// The folder of real text and tools kept beside the tree, or beside the tree of its worktrees
// (its corpus/ and tools/); "" where there is none.
std::string shared_folder();
// Whether the tests run in CI (CI=true), where what a test needs must be there.
bool in_ci();

// Ends a test that needs the shared folder where there is none: a failure in CI, a skip with its
// reason elsewhere.
#define NEED_SHARED_FOLDER(folder)                                                                 \
  if ((folder).empty()) {                                                                          \
    if (in_ci()) GTEST_FAIL() << "CI needs ../shared beside the tree (its corpus): none found";    \
    GTEST_SKIP() << "no ../shared beside the tree: this test reads its corpus of real text";       \
  }
