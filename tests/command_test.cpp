// The command line and its failures, through the built binary.
#include "run.hpp"

#include <gtest/gtest.h>

#include <regex>

namespace {

const std::string ACUTE_A = R"(a\h'-0.50m'\z\'\h'0.50m')";
const std::string PIPES = "To read a pipe, name it /dev/stdin: ... | diaset /dev/stdin\n";

TEST(Command, NoFileIsAUsageError) {
  const Scratch s;
  const Outcome r = s.run("$DIASET");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Usage: diaset filename\n" + PIPES);
  EXPECT_EQ(r.status, 2);
}

TEST(Command, TakesOptionsBeforeTheFiles) {
  const Scratch s;
  s.write("in", "a'\n");
  s.write("-g", "x\n");
  const std::string usage = "Usage: diaset [-g | -U | -V] [-qu] [--] filename...\n" + PIPES;
  struct Case {
    std::string command, out, err;
    int status;
  };
  const Case cases[] = {
      {"$DIASET -x in", "", "diaset: unknown option -x\n" + usage, 2},
      {"$DIASET -gz in", "", "diaset: unknown option -z\n" + usage, 2},
      {"$DIASET --bogus in", "", "diaset: unknown option --bogus\n" + usage, 2},
      // A dash in a group starts another, as getopt reads -u -g; one that starts none is no option.
      {"$DIASET -q-g in | tail -n 1", "\\[u00E1]\n", "", 0},
      {"$DIASET -g- in", "", "diaset: unknown option -g-\n" + usage, 2},
      {"$DIASET -g--q in", "", "diaset: unknown option -g--q\n" + usage, 2},
      {"$DIASET -g", "", "Usage: diaset filename\n" + PIPES, 2},
      {"$DIASET --version", "diaset 0.1\n", "", 0},
      // After --, and after the first file, every word is a file.
      {"$DIASET -- -g", "x\n", "", 0},
      {"$DIASET in -g", ACUTE_A + "\nx\n", "", 0},
      {"$DIASET -gq in | tail -n 1", "\\[u00E1]\n", "", 0},
  };
  for (const Case& c : cases) {
    const Outcome r = s.run(c.command);
    EXPECT_EQ(r.out, c.out) << c.command;
    EXPECT_EQ(r.err, c.err) << c.command;
    EXPECT_EQ(r.status, c.status) << c.command;
  }
  // --help names every option, and how to read a pipe; --macros is what -g writes first, before
  // the file's name.
  const Outcome help = s.run("$DIASET --help");
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"-g", "-q", "-u", "--macros", "--help", "--version", "--"})
    EXPECT_NE(help.out.find(std::string("  ") + option + " "), std::string::npos) << option;
  EXPECT_TRUE(help.out.ends_with("\n" + PIPES)) << help.out;
  const Outcome macros = s.run("$DIASET --macros");
  const Outcome glyphs = s.run("$DIASET -g in");
  EXPECT_EQ(macros.status, 0);
  EXPECT_EQ(glyphs.out, macros.out + ".if \\n(.x .lf 1 in\n\\[u00E1]\n");
}

TEST(Command, FiltersOneFile) {
  const Scratch s;
  s.write("in.viqr", "a'\n");
  const Outcome r = s.run("$DIASET in.viqr");
  EXPECT_EQ(r.out, ACUTE_A + "\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

TEST(Command, EmptyFileWritesNothing) {
  const Scratch s;
  s.write("empty", "");
  const Outcome r = s.run("$DIASET empty");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.status, 0);
}

TEST(Command, FiltersEveryFileInOrderWithFreshLookahead) {
  const Scratch s;
  s.write("one", "a");
  s.write("two", "'d");
  s.write("three", "d");
  const Outcome r = s.run("$DIASET one two three one");
  // A mark or d at the start of a file never joins the end of the file before.
  EXPECT_EQ(r.out, "a'dda");
  EXPECT_EQ(r.status, 0);
}

TEST(Command, ReportsAFileThatCannotBeOpenedAndGoesOn) {
  const Scratch s;
  s.write("good", "a'");
  const Outcome r = s.run("$DIASET missing good missing");
  EXPECT_EQ(r.out, ACUTE_A);
  EXPECT_EQ(r.err, "Cannot open file missing\nCannot open file missing\n");
  EXPECT_EQ(r.status, 1);
}

TEST(Command, ReadsStandardInputNamedDashOrDevStdinOfAnyKind) {
  // In every mode, as the file itself; with -g, troff is told its name as given.
  const Scratch s;
  s.write("in", "Vie^.t a'\n");
  s.write("through_socket.py", R"(import os, socket, subprocess, sys
ours, theirs = socket.socketpair()
ours.sendall(open("in", "rb").read())
ours.shutdown(socket.SHUT_WR)
sys.stdout.flush()
sys.exit(subprocess.run(os.environ["DIASET"].split() + sys.argv[1:], stdin=theirs).returncode)
)");
  for (const std::string options : {"", "-g", "-u", "-u -g", "-U", "-V", "-q"}) {
    const std::string file = s.run("$DIASET " + options + " in").out;
    for (const std::string name : {"-", "/dev/stdin"}) {
      const std::string expected =
          std::regex_replace(file, std::regex("lf 1 in\n"), "lf 1 " + name + "\n");
      for (const std::string& run : {"cat in | $DIASET " + options + " " + name,
                                     "python3 through_socket.py " + options + " " + name}) {
        const Outcome r = s.run(run);
        EXPECT_EQ(r.out, expected) << run;
        EXPECT_EQ(r.status, 0) << run << ": " << r.err;
      }
    }
  }
}

TEST(Command, ReportsAFileThatCannotBeReadAndGoesOn) {
  const Scratch s;
  s.write("good", "a'");
  const Outcome r = s.run("mkdir folder && $DIASET good folder good");
  EXPECT_EQ(r.out, ACUTE_A + ACUTE_A);
  EXPECT_EQ(r.err, "Cannot read file folder\n");
  EXPECT_EQ(r.status, 1);
}

TEST(Command, DiagnosticsFollowTheOutputBeforeThem) {
  const Scratch s;
  s.write("good", "x");
  const Outcome r = s.run("$DIASET good missing good 2>&1");
  EXPECT_EQ(r.out, "xCannot open file missing\nx");
}

TEST(Command, ReportsAnOutputThatCannotBeWritten) {
  const Scratch s;
  s.write("good", "a'");
  for (const char* redirect : {">/dev/full", ">&-"}) {
    const Outcome r = s.run(std::string("$DIASET good ") + redirect);
    EXPECT_EQ(r.err, "Cannot write output\n") << redirect;
    EXPECT_EQ(r.status, 1) << redirect;
  }
}

TEST(Command, SkipsAnInputThatIsTheOutput) {
  const Scratch s;
  s.write("f", "a'\n");
  s.write("g", "x\n");
  const Outcome r = s.run("$DIASET g f g >>f");
  EXPECT_EQ(r.err, "Input file f is the output\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(read_file(s.path("f")), "a'\nx\nx\n");
  // Another name for the same file is the same file; a device is never one.
  EXPECT_EQ(s.run("ln f h && $DIASET h >>f").status, 1);
  EXPECT_EQ(s.run("$DIASET /dev/null >/dev/null").status, 0);
}

TEST(Command, WritesNothingWhenNoFileIsFiltered) {
  // f holds slips, each warned of with a quote of it: filtered into standard error, it would
  // warn of its own warnings until the disk is full.
  const std::string text = "ba'o. \\fB\n";
  struct Case {
    std::string command, out, err, f;
  };
  const Case cases[] = {
      {"$DIASET -g f >>f", "", "Input file f is the output\n", text},
      {"$DIASET -g f 1<>f", "", "Input file f is the output\n", text},
      // The message goes where standard error was sent: into f, after what it held.
      {"$DIASET f 2>>f", "", "", text + "Input file f is the standard error\n"},
      {"$DIASET -gq f 2>>f", "", "", text + "Input file f is the standard error\n"},
      {"$DIASET -g nosuch", "", "Cannot open file nosuch\n", text},
      {"mkdir -p folder && $DIASET -g folder nosuch", "",
       "Cannot read file folder\nCannot open file nosuch\n", text},
  };
  for (const Case& c : cases) {
    const Scratch s;
    s.write("f", text);
    const Outcome r = s.run(c.command);
    EXPECT_EQ(r.out, c.out) << c.command;
    EXPECT_EQ(r.err, c.err) << c.command;
    EXPECT_EQ(r.status, 1) << c.command;
    EXPECT_EQ(read_file(s.path("f")), c.f) << c.command;
  }
}

// More than a pipe holds, both ways: big.viqr, a long file of a repeated piece of text, and twelve
// files of slips, each warned of 300 times, whose names it returns.
std::string write_big_and_slips(const Scratch& s, const std::string& piece) {
  std::string text, slips;
  for (int i = 0; i < 20000; ++i) text += piece;
  for (int i = 0; i < 300; ++i) slips += "Ho^m nay ba'o. \\fB\n";
  s.write("big.viqr", text);
  std::string files;
  for (int i = 0; i < 12; ++i) {
    s.write("slips" + std::to_string(i), slips);
    files += " slips" + std::to_string(i);
  }
  return files;
}

TEST(Command, WaitsOnANonBlockingOutputOrStandardErrorThatIsFull) {
  // Each is handed a pipe left non-blocking, full, and read only after a while: the output of a
  // long file, and the messages of many files, both more than a pipe holds. Nothing is lost.
  const Scratch s;
  const std::string files = write_big_and_slips(s, "Ngu+o+`i Vie^.t ");
  s.write("slow.py", R"(import fcntl, os, subprocess, sys, time
r, w = os.pipe()
fcntl.fcntl(w, fcntl.F_SETFL, fcntl.fcntl(w, fcntl.F_GETFL) | os.O_NONBLOCK)
# The pipe is full before the filter starts, so that its first write meets a full pipe.
filled = 0
try:
    while True:
        filled += os.write(w, b"x" * 4096)
except BlockingIOError:
    pass
fd = int(sys.argv[1])
p = subprocess.Popen(os.environ["DIASET"].split() + sys.argv[2:], stdout=w if fd == 1 else subprocess.DEVNULL,
                     stderr=w if fd == 2 else subprocess.DEVNULL)
os.close(w)
time.sleep(0.3)
size = 0
while chunk := os.read(r, 65536):
    size += len(chunk)
print(size - filled, p.wait())
)");
  struct Case {
    std::string slow, whole, status;
  };
  const Case cases[] = {
      {"python3 slow.py 1 big.viqr", "$DIASET big.viqr | wc -c", "0"},
      {"python3 slow.py 2" + files, "$DIASET" + files + " 2>&1 >/dev/null | wc -c", "0"},
      // A failure is a message like any other.
      {"python3 slow.py 2 missing" + files, "$DIASET missing" + files + " 2>&1 >/dev/null | wc -c",
       "1"},
  };
  for (const Case& c : cases) {
    const Outcome r = s.run(c.slow);
    const Outcome whole = s.run(c.whole);
    EXPECT_GT(std::stol(whole.out), 65536) << c.slow;
    EXPECT_EQ(r.err, "") << c.slow;
    EXPECT_EQ(r.out, std::to_string(std::stol(whole.out)) + " " + c.status + "\n") << c.slow;
  }
}

TEST(Command, GoesOnWhenTheReaderOfStandardErrorGoesAway) {
  // head reads the first warning and quits while more than a pipe holds are still to come: the
  // warnings end there, and the output and the exit status are those of a run without them.
  const Scratch s;
  const std::string files = write_big_and_slips(s, "Ngu+o+`i Vie^.t\n");
  for (const std::string last : {" big.viqr", " big.viqr missing"}) {
    const std::string run = "$DIASET" + files + last;
    const Outcome quiet = s.run(run + " 2>/dev/null");
    const Outcome r = s.run("{ " + run + " 2>&1 >out; echo $? >status; } | head -n 1");
    EXPECT_TRUE(r.out.starts_with("diaset: slips0:1: warning: ")) << r.out;
    EXPECT_EQ(read_file(s.path("status")), std::to_string(quiet.status) + "\n") << last;
    EXPECT_TRUE(read_file(s.path("out")) == quiet.out) << last << ": the outputs differ";
    EXPECT_GT(quiet.out.size(), 300000u);
  }
}

TEST(Command, WritesWhatTheStraightforwardFilterWrites) {
  // Every vowel with every modifier and tone, every d pair and escape, each followed by every
  // kind of byte, in a file long enough for the fast path and through block boundaries.
  std::string text;
  const std::string after = std::string("x'`?~.^+(dD\\a\n\0\xff", 16);
  for (int round = 0; round < 4; ++round)
    for (const char first : std::string("aeiouyAEIOUYdD\\x"))
      for (const std::string mark : {"", "^", "+", "(", "'", "`", "?", "~", ".", "d", "D"})
        for (const std::string tone : {"", "'", "`", "?", "~", "."})
          for (const char next : after) text += first + mark + tone + next + ' ';
  const Scratch s;
  s.write("every.viqr", text);
  const Outcome r = s.run("$DIASET every.viqr");
  const Outcome expected = s.run(program(DIASET_BASELINE) + " every.viqr");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out == expected.out) << "the outputs differ";
}

} // namespace
