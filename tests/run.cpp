#include "run.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The command that runs a program of the build from a path the shell reads as it stands.
std::string run_from(const std::string& path) {
  const std::string emulator = DIASET_EMULATOR;
  return emulator.empty() ? path : emulator + " " + path;
}

} // namespace

std::string shell_word(const std::string& bytes) {
  std::string word = "'";
  for (const char c : bytes) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

std::string program(const std::string& path) { return run_from(shell_word(path)); }

// The folder holds the scratch folder the commands run in, and a link to the binary: $DIASET
// is a command of words the shell splits, so it names the binary by the link, whatever the
// name of the build's folder.
Scratch::Scratch() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/diaset-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder");
  root_ = pattern;
  dir_ = root_ + "/work";
  if (mkdir(dir_.c_str(), 0700) != 0 || symlink(DIASET_BINARY, (root_ + "/diaset").c_str()) != 0)
    throw std::runtime_error("cannot make a scratch folder in " + root_);
}

Scratch::~Scratch() {
  const std::string remove =
      "chmod -R u+rwx " + shell_word(root_) + "; rm -rf " + shell_word(root_);
  [[maybe_unused]] const int ignored = std::system(remove.c_str());
}

void Scratch::write(const std::string& name, const std::string& bytes) const {
  std::ofstream(path(name), std::ios::binary) << bytes;
}

// groff finds fonts on -F's folders, then GROFF_FONT_PATH's, then its own: the user's folders
// are none of the tests', and the build's stand-ins come before any designed twin installed in
// groff's site-font folder, which it always searches; a test that prints with the build's twins
// names them with -F.
Outcome Scratch::run(const std::string& command) const {
  const std::string script =
      "cd " + shell_word(dir_) + " && DIASET=" + shell_word(run_from(root_ + "/diaset")) +
      " && GROFF_FONT_PATH=" + shell_word(DIASET_STAND_INS) +
      " && export DIASET GROFF_FONT_PATH && (" + command + ") >.stdout 2>.stderr";
  const int wait_status = std::system(("/bin/sh -c " + shell_word(script)).c_str());
  Outcome run{read_file(path(".stdout")), read_file(path(".stderr")), -1};
  if (WIFEXITED(wait_status))
    run.status = WEXITSTATUS(wait_status);
  else if (WIFSIGNALED(wait_status))
    run.status = 128 + WTERMSIG(wait_status);
  return run;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string shared_folder() {
  for (const char* up : {"/..", "/../.."}) {
    const std::string folder = std::string(DIASET_SOURCE_DIR) + up + "/shared";
    struct stat corpus {};
    if (stat((folder + "/corpus").c_str(), &corpus) == 0 && S_ISDIR(corpus.st_mode)) return folder;
  }
  return "";
}

bool in_ci() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}
