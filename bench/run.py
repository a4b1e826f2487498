#!/usr/bin/env python3
"""Throughput benchmark: diaset in each mode, with warnings and without (-q), against cat of that
mode's output, and the default mode against the straightforward per-byte stdio filter, side by
side in one run, on two generated Vietnamese texts: prose in long paragraphs, and text shaped as
translated messages and man pages (short lines, a sentence's end every 50 bytes or so), where the
warnings' share is larger. Times are wall-clock and processor (user and system) seconds.

    python3 bench/run.py [--build build] [--size-mb 100] [--runs 5]
"""
import argparse
import os
import shlex
import statistics
import subprocess
import sys
import time


def q(path):
    """The path as one word of the shell's, whatever its folder's name holds."""
    return shlex.quote(path)


def run_timed(command):
    """The wall-clock seconds of a pipeline, and the processor seconds (user and system) of its
    first command alone, which runs in a shell of its own that execs it."""
    first, _, reader = command.partition(" | ")
    start = time.perf_counter()
    writer = subprocess.Popen(["bash", "-c", "exec " + first], stdout=subprocess.PIPE)
    reading = subprocess.Popen(["bash", "-c", reader], stdin=writer.stdout)
    writer.stdout.close()
    _, status, usage = os.wait4(writer.pid, 0)
    writer.returncode = os.waitstatus_to_exitcode(status)
    if reading.wait() != 0 or writer.returncode != 0:
        sys.exit(f"failed: {command}")
    return time.perf_counter() - start, usage.ru_utime + usage.ru_stime


def peak_rss_kib(argv):
    # GNU time reports the child alone; a child of this interpreter would inherit its peak.
    with open(os.devnull, "wb") as sink:
        done = subprocess.run(["/usr/bin/time", "-f", "%M", *argv], stdout=sink,
                              stderr=subprocess.PIPE, check=True, text=True)
    return int(done.stderr.split()[-1])


def generate(build, data, size_mb, name, *form):
    path = os.path.join(data, name)
    size = int(size_mb * 1_000_000)
    if not os.path.exists(path) or os.path.getsize(path) != size:
        subprocess.run([os.path.join(build, "bench", "diaset_generate"), str(size), path, "1",
                        *form], check=True)
    return path


def measure(args, diaset, baseline, data, shape, source, utf8):
    """Times every mode on one shape of text, and the default mode against the per-byte filter
    where one is given."""
    # Each mode: its input, its options, and where its output is kept for cat to copy.
    modes = {"default": (source, ""), "-g": (source, "-g"), "-u": (utf8, "-u"),
             "-u-g": (utf8, "-u -g")}
    reader = "cat > /dev/null"
    commands = {}
    for mode, (given, options) in modes.items():
        output = os.path.join(data, f"out-{shape}{options.replace(' ', '')}.tr")
        subprocess.run(f"{q(diaset)} {options} {q(given)} > {q(output)}", shell=True, check=True)
        commands[f"diaset {mode}"] = f"{q(diaset)} {options} {q(given)} | {reader}"
        commands[f"diaset {mode} -q"] = f"{q(diaset)} -q {options} {q(given)} | {reader}"
        if "-u" not in options:
            # The word list is read for VIQR alone.
            commands[f"diaset {mode} nolist"] = \
                f"env DIASET_WORDS= {q(diaset)} {options} {q(given)} | {reader}"
        commands[f"cat {mode} out"] = f"cat {q(output)} | {reader}"
        if args.against:
            other = os.path.join(args.against, "diaset")
            # With glyph names each build writes its own definitions first (--macros): the text
            # after them must be the same.
            skip = {build: len(subprocess.run([build, "--macros"], capture_output=True,
                                              check=True).stdout) if "-g" in options else 0
                    for build in (diaset, other)}
            if subprocess.run(f"cmp -s <({q(other)} {options} {q(given)} | tail -c +{skip[other] + 1}) "
                              f"<(tail -c +{skip[diaset] + 1} {q(output)})", shell=True,
                              executable="/bin/bash").returncode != 0:
                sys.exit(f"the other build's {mode} output differs")
            commands[f"against {mode}"] = f"{q(other)} {options} {q(given)} | {reader}"
            commands[f"against {mode} -q"] = f"{q(other)} -q {options} {q(given)} | {reader}"
    if baseline is not None:
        expected = os.path.join(data, "baseline.tr")
        subprocess.run(f"{q(baseline)} {q(source)} > {q(expected)}", shell=True, check=True)
        if subprocess.run(["cmp", "-s", os.path.join(data, f"out-{shape}.tr"),
                           expected]).returncode != 0:
            sys.exit("diaset's output differs from the baseline's")
        if not args.no_baseline:
            commands["baseline"] = f"{q(baseline)} {q(source)} | {reader}"

    times = {name: [] for name in commands}
    for _ in range(args.runs):
        for name, command in commands.items():
            times[name].append(run_timed(command))
    median = {name: statistics.median(t[0] for t in runs) for name, runs in times.items()}
    cpu = {name: statistics.median(t[1] for t in runs) for name, runs in times.items()}

    in_mb = os.path.getsize(source) / 1e6
    print(f"{shape}: input {in_mb:.1f} MB of VIQR, or of the same text in UTF-8 for -u; medians "
          f"of {args.runs} alternating runs" +
          ("; default output identical to the baseline's" if baseline is not None else ""))
    print(f"{'':22} {'median s':>9} {'input MB/s':>11} {'÷ its cat':>10} {'cpu s':>7}   runs (s)")
    for name, m in median.items():
        runs = " ".join(f"{t[0]:.3f}" for t in times[name])
        mode = name.split(" ")[1] if name.startswith(("diaset", "cat", "against")) else "default"
        ratio = m / median[f"cat {mode} out"]
        print(f"{name:22} {m:9.3f} {in_mb / m:11.1f} {ratio:10.2f} {cpu[name]:7.3f}   {runs}")
    for mode, (_, options) in modes.items():
        print(f"diaset {mode} ÷ cat of its output: "
              f"{median[f'diaset {mode}'] / median[f'cat {mode} out']:.2f} (target ≤ 1.5), "
              f"with -q {median[f'diaset {mode} -q'] / median[f'cat {mode} out']:.2f}; "
              f"processor time with warnings ÷ -q {cpu[f'diaset {mode}'] / cpu[f'diaset {mode} -q']:.2f}"
              + ("" if "-u" in options else " (target ≤ 1.5), with the word list ÷ without "
                 f"{cpu[f'diaset {mode}'] / cpu[f'diaset {mode} nolist']:.2f} (target ≤ 1.1)"))
        if args.against:
            print(f"  against ÷ cat of its output: "
                  f"{median[f'against {mode}'] / median[f'cat {mode} out']:.2f}, "
                  f"with -q {median[f'against {mode} -q'] / median[f'cat {mode} out']:.2f}; "
                  f"processor time of this build ÷ against's {cpu[f'diaset {mode}'] / cpu[f'against {mode}']:.2f}, "
                  f"with -q {cpu[f'diaset {mode} -q'] / cpu[f'against {mode} -q']:.2f}")
    if "baseline" in median:
        print(f"baseline ÷ diaset default: {median['baseline'] / median['diaset default']:.1f} "
              f"(target ≥ 20)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build", help="the CMake build folder")
    parser.add_argument("--size-mb", type=float, default=100, help="input size in MB")
    parser.add_argument("--runs", type=int, default=5, help="timed runs of each command")
    parser.add_argument("--memory-mb", type=float, default=260, help="large input for peak memory")
    parser.add_argument("--against", help="another build folder whose diaset is timed alongside")
    parser.add_argument("--no-baseline", action="store_true",
                        help="leave out the per-byte filter, which takes some seconds a run")
    args = parser.parse_args()

    diaset = os.path.join(args.build, "diaset")
    baseline = os.path.join(args.build, "bench", "diaset_baseline")
    data = os.path.join(args.build, "bench-data")
    os.makedirs(data, exist_ok=True)
    for shape, form in (("prose", ()), ("messages", ("messages",))):
        suffix = "" if shape == "prose" else "-" + shape
        source = generate(args.build, data, args.size_mb, f"in-{args.size_mb:g}{suffix}.viqr", *form)
        utf8 = generate(args.build, data, args.size_mb, f"in-{args.size_mb:g}{suffix}.utf8", *form,
                        "utf8")
        measure(args, diaset, baseline if shape == "prose" else None, data, shape, source, utf8)

    tiny = os.path.join(data, "tiny.viqr")
    with open(tiny, "wb") as f:
        f.write(b"Vie^.t\n")
    modes = {"default": "", "-g": "-g", "-u": "-u", "-u-g": "-u -g"}
    large = generate(args.build, data, args.memory_mb, f"in-{args.memory_mb:g}.viqr")
    large_utf8 = generate(args.build, data, args.memory_mb, f"in-{args.memory_mb:g}.utf8", "utf8")
    for mode, options in modes.items():
        flags = options.split()
        small_rss = peak_rss_kib([diaset, *flags, tiny])
        large_rss = peak_rss_kib([diaset, *flags, large_utf8 if "-u" in flags else large])
        print(f"peak resident memory, {mode}: 7-byte input {small_rss} KiB, {args.memory_mb:g} MB "
              f"input {large_rss} KiB, difference {large_rss - small_rss} KiB (target ≤ 256)")


if __name__ == "__main__":
    main()
