#include "driver/command.hpp"

#include "driver/scan.hpp"
#include "render/convert.hpp"
#include "render/glyph.hpp"
#include "render/prologue.hpp"
#include "stream/input.hpp"
#include "stream/output.hpp"
#include "troff/troff_line.hpp"
#include "warn/warn.hpp"
#include "warn/words.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <signal.h>
#include <span>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace diaset {

namespace {

// A regular file standard output or standard error writes to.
struct Destination {
  int fd;
  const char* role; // in the message that refuses an input that is this file
  struct stat file;
  bool is_file;
};

// What the command knows of its standard streams, in one object at namespace scope: the writers
// of the output and of the messages are handed over as plain functions, with no run to reach.
struct Streams {
  // Whether standard error still takes messages: once a write to it fails (its reader went
  // away, it was closed, its disk is full), the warnings and failures after are not even tried.
  bool error_open;
  // A reader of standard error that goes away (a pager or head quitting) must not end the run
  // by SIGPIPE, so the signal is ignored and a broken pipe is a failed write; but a reader of the
  // output that goes away ends the run by the signal all the same, as it does for cat, unless
  // the run was started with it ignored or blocked.
  bool pipe_signal_kills;
  // The regular files standard output and standard error write to, where they are: filtering
  // either into itself would grow it until the disk is full, the output by its own text,
  // standard error by a warning that quotes a slip and so warns again.
  Destination destinations[2];
};

Streams streams = {
    true,
    false,
    {{STDOUT_FILENO, "the output", {}, false}, {STDERR_FILENO, "the standard error", {}, false}}};

// Waits until a descriptor, left non-blocking by whoever handed it down, takes more.
bool ready(int fd) {
  pollfd out{fd, POLLOUT, 0};
  while (poll(&out, 1, -1) < 0)
    if (errno != EINTR) return false;
  return true;
}

// Messages wait on a full non-blocking standard error as the output does, so that none is lost;
// one that cannot be written at all is given up, as neither the output nor the exit status
// depends on it.
void write_stderr(const char* data, std::size_t size) {
  while (streams.error_open && size > 0) {
    const ssize_t put = write(STDERR_FILENO, data, size);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && ready(STDERR_FILENO)) continue;
    if (put <= 0) {
      streams.error_open = false;
      return;
    }
    data += put;
    size -= static_cast<std::size_t>(put);
  }
}

// Every message, warnings and failures alike, leaves by the one route.
void say(std::string_view text) { write_stderr(text.data(), text.size()); }

[[noreturn]] void output_failed() {
  say("Cannot write output\n");
  std::exit(1);
}

void ignore_pipe_signal() {
  struct sigaction inherited {};
  if (sigaction(SIGPIPE, nullptr, &inherited) != 0 || inherited.sa_handler != SIG_DFL) return;
  streams.pipe_signal_kills = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
}

[[noreturn]] void output_reader_gone() {
  if (streams.pipe_signal_kills && std::signal(SIGPIPE, SIG_DFL) != SIG_ERR) std::raise(SIGPIPE);
  output_failed();
}

// Output is useless once a write has failed, so the run stops there rather than filter the rest
// into nowhere. A full non-blocking pipe is no failure, only a wait.
void write_stdout(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t put = write(STDOUT_FILENO, data, size);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && ready(STDOUT_FILENO)) continue;
    if (put < 0 && errno == EPIPE) output_reader_gone();
    if (put <= 0) output_failed();
    data += put;
    size -= static_cast<std::size_t>(put);
  }
}

// Failures go after the output of the files before them, for a reader who merges the two.
void complain(Run& run, const std::string& text) {
  drain_output(run.out);
  say(text);
}

void find_destinations() {
  for (Destination& d : streams.destinations)
    d.is_file = fstat(d.fd, &d.file) == 0 && S_ISREG(d.file.st_mode);
}

// Why an open input is not filtered, or nothing if it is: a folder cannot be read, and the
// destinations are never read.
std::string refusal(int fd, const char* name) {
  struct stat in;
  if (fstat(fd, &in) != 0 || S_ISDIR(in.st_mode))
    return "Cannot read file " + std::string(name) + "\n";
  for (const Destination& d : streams.destinations)
    if (d.is_file && in.st_dev == d.file.st_dev && in.st_ino == d.file.st_ino)
      return "Input file " + std::string(name) + " is " + d.role + "\n";
  return {};
}

// A file whose last line leaves troff in a continuation or an escape would take the next file's
// first line into it, and with it the line that names the file. A line of its own ends it as
// the next file's text would: \c carries the text on, as a continuation does, and an empty
// line ends a request's arguments.
void close_last_line(Output& out) {
  const LineReader line = output_end(out).last_line();
  if (!line.joins_next_line()) return;
  if (line.is_request()) return put_byte(out, '\n');
  put_text(out, "\\c\n", 3);
}

// With -g the prologue goes first, once, but only before a file's text: a run whose every file
// failed writes nothing, and one whose input is its output leaves it as it was. Each file then
// starts on a line of its own that tells groff its name, so troff's warnings name its lines.
void start_file(Run& run, const char* name, bool& prologue_written) {
  if (!run.writer.names_characters) return;
  if (!prologue_written) {
    const std::string_view text = prologue();
    put_long_text(run.out, text.data(), text.size());
    prologue_written = true;
  }
  if (!output_end(run.out).ends_line()) put_byte(run.out, '\n');
  close_last_line(run.out);
  const std::string line = file_start(name);
  put_long_text(run.out, line.data(), line.size());
}

// Standard input, read on a descriptor of its own, which filtering closes.
int standard_input() { return fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0); }

// Opens a named input: "-" is standard input, as for cat; so is /dev/stdin (or another name for
// it) where it is a socket, which has no file to open again.
int open_input(const char* name) {
  if (std::strcmp(name, "-") == 0) return standard_input();
  const int fd = open(name, O_RDONLY | O_CLOEXEC);
  if (fd >= 0 || errno != ENXIO) return fd;
  struct stat named, in;
  if (stat(name, &named) == 0 && S_ISSOCK(named.st_mode) && fstat(STDIN_FILENO, &in) == 0 &&
      named.st_dev == in.st_dev && named.st_ino == in.st_ino)
    return standard_input();
  return -1;
}

bool filter_file(Run& run, const char* name, bool& prologue_written) {
  const int fd = open_input(name);
  if (fd < 0) {
    complain(run, "Cannot open file " + std::string(name) + "\n");
    return false;
  }
  if (const std::string why = refusal(fd, name); !why.empty()) {
    close(fd);
    complain(run, why);
    return false;
  }
  start_file(run, name, prologue_written);
  open_input_fd(run.in, fd);
  // Warnings nobody can read are not looked for.
  const bool warn = run.options.warnings && streams.error_open;
  if (warn) start_file_warnings(run, name);
  scan_input(run);
  if (warn) finish_file_warnings(run);
  close(fd);
  if (run.in.failed) {
    complain(run, "Cannot read file " + std::string(name) + "\n");
    return false;
  }
  return true;
}

constexpr const char* USAGE = "Usage: diaset [-g | -U | -V] [-qu] [--] filename...\n";

// Standard input is read only where it is named, so a pipe given with no file name meets the
// usage.
constexpr const char* PIPES = "To read a pipe, name it /dev/stdin: ... | diaset /dev/stdin\n";

constexpr const char* HELP =
    R"(Writes Vietnamese text, typed in VIQR or with -u in UTF-8, as troff input on
standard output, or with -U or -V converts it to UTF-8 or to VIQR.

  -g         write each Vietnamese letter as groff's glyph name, after fallback
             drawings for fonts that lack it (for groff, nroff and mandoc)
  -q         give no warnings (of likely mistakes: marks or a crossed d that
             make no Vietnamese word, a backslash that protects nothing, a file
             that reads as the other input form, bytes that are not UTF-8)
  -u         read UTF-8 troff input instead of VIQR: only the Vietnamese letters,
             in any normalization form, are changed; with -g the output is
             ASCII, every other character as groff's name for it
  -U         convert to UTF-8 instead of writing troff input: each letter as its
             precomposed character (NFC), VIQR's escapes resolved (\. is ".",
             \\fB is \fB); with -u, compose the letters of UTF-8 input
  -V         convert to VIQR instead of writing troff input: each letter as its
             VIQR spelling, with a backslash before exactly the bytes a reader
             would otherwise take (a mark after a vowel, a d after a d, a
             backslash); without -u, write VIQR input back with minimal escapes
  --macros   print what -g writes first as a groff macro file, and exit
  --help     print this help, and exit
  --version  print the version, and exit
  --         end the options: every word after it names a file

)";

int usage_error(const std::string& problem) {
  say(problem + USAGE + PIPES);
  return 2;
}

void finish_output(Output& out) {
  drain_output(out);
  // Closing standard output is the last chance to hear of a failed write, or to find it was
  // never open.
  if (close(STDOUT_FILENO) != 0 && errno != EINTR) output_failed();
}

int print_text(std::string_view text) {
  const auto out = std::make_unique<Output>();
  start_output(*out, write_stdout);
  put_long_text(*out, text.data(), text.size());
  finish_output(*out);
  return 0;
}

// The options that choose the output form, each with its form: one at most.
struct FormOption {
  char option;
  LetterForm form;
};

constexpr FormOption FORM_OPTIONS[] = {
    {'g', LetterForm::GlyphName}, {'U', LetterForm::Utf8}, {'V', LetterForm::Viqr}};

} // namespace

int run_command(int argc, char** argv) {
  ignore_pipe_signal();
  InputForm input = InputForm::Viqr;
  LetterForm form = LetterForm::Drawn;
  bool quiet = false;
  char form_option = 0;
  int first = 1;
  for (; first < argc && argv[first][0] == '-' && argv[first][1] != '\0'; ++first) {
    const std::string_view word = argv[first];
    if (word == "--") {
      ++first;
      break;
    }
    if (word == "--help") return print_text(std::string(USAGE) + HELP + PIPES);
    if (word == "--version") return print_text("diaset " DIASET_VERSION "\n");
    if (word == "--macros") return print_text(prologue());
    if (word.starts_with("--"))
      return usage_error("diaset: unknown option " + std::string(word) + "\n");
    for (std::size_t at = 1; at < word.size(); ++at) {
      const char option = word[at];
      // A dash within a group starts another, as a space would: -u-g is -u -g.
      if (option == '-' && at + 1 < word.size() && word[at + 1] != '-') continue;
      if (option == '-') return usage_error("diaset: unknown option " + std::string(word) + "\n");
      const FormOption* chosen =
          std::find_if(std::begin(FORM_OPTIONS), std::end(FORM_OPTIONS),
                       [&](const FormOption& f) { return f.option == option; });
      if (chosen != std::end(FORM_OPTIONS)) {
        // Two forms at once cannot both be written: neither is preferred in silence.
        if (form_option != 0 && form_option != option) {
          const std::string both = std::string("diaset: options -") + form_option + " and -" +
                                   option + " choose two output forms\n";
          return usage_error(both);
        }
        form_option = option;
        form = chosen->form;
        continue;
      }
      if (option == 'u') {
        input = InputForm::Utf8;
        continue;
      }
      if (option == 'q') {
        quiet = true;
        continue;
      }
      return usage_error(std::string("diaset: unknown option -") + option + "\n");
    }
  }
  if (first >= argc) {
    say(std::string("Usage: diaset filename\n") + PIPES);
    return 2;
  }
  word_list_inputs(std::span(argv + first, static_cast<std::size_t>(argc - first)));
  find_destinations();
  // Its blocks are too large for the stack.
  const auto run = std::make_unique<Run>(Options{input, form, !quiet, write_stderr});
  start_output(run->out, write_stdout);
  bool all_well = true, prologue_written = false;
  for (int i = first; i < argc; ++i)
    all_well = filter_file(*run, argv[i], prologue_written) && all_well;
  finish_converted_text(*run);
  finish_output(run->out);
  return all_well ? 0 : 1;
}

} // namespace diaset
