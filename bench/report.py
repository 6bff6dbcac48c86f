#!/usr/bin/env python3
"""Turns Google Benchmark JSON output into BENCHMARKS.md.

Usage: report.py <benchmarks.json> <BENCHMARKS.md> [<cli.json>]

cli.json: hyperfine's --export-json of the command-line timings, when they were taken.
"""

import datetime
import json
import math
import os
import platform
import re
import subprocess
import sys


def cpu_model():
    try:
        with open("/proc/cpuinfo", encoding="utf-8", errors="replace") as f:
            for line in f:
                if line.lower().startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown"


def total_memory():
    try:
        with open("/proc/meminfo", encoding="utf-8") as f:
            for line in f:
                if line.startswith("MemTotal:"):
                    kib = int(line.split()[1])
                    return f"{kib / (1024 * 1024):.1f} GiB"
    except (OSError, ValueError, IndexError):
        pass
    return "unknown"


def load_average():
    try:
        with open("/proc/loadavg", encoding="utf-8") as f:
            return " ".join(f.read().split()[:3])
    except OSError:
        return "unknown"


def processors():
    try:
        return subprocess.run(["nproc"], capture_output=True, text=True, check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return str(os.cpu_count() or "unknown")


# Targets at 100,000 books: the benchmark, the figure it applies to ("time" is the time per run in ms,
# anything else names a counter), its limit and how the limit reads in the table (">=" for a lower limit).
TARGETS = {
    "Load/100000": ("time", 600, "<= 600 ms"),
    "Save/100000": ("time", 600, "<= 600 ms"),
    "Save/FirstWithBackup/100000": ("time", 800, "<= 800 ms"),
    "Sort/Title/100000": ("time", 250, "<= 250 ms"),
    "CountUsage/Author/100000": ("time", 50, "<= 50 ms"),
    "Filter/Author/100000": ("time", 50, "<= 50 ms"),
    "Xml/AllBooks/100000": ("time", 2500, "<= 2500 ms"),
    "Memory/Loaded/100000": ("rss_mb", 110, "resident <= 110 MB"),
    "MainWindow/Open/100000": ("time", 2000, "<= 2000 ms"),
    "MainWindow/KeepViewRefresh/100000": ("time", 300, "<= 300 ms"),
    "MainWindow/HeaderSort/100000": ("time", 300, "<= 300 ms"),
    "BM_DetailsOfOneBook": ("time", 30, "<= 30 ms"),
    "Import/Csv/100000": ("time", 2000, "<= 2000 ms"),
    "ScanMode/Row/100000": ("time", 20, "<= 20 ms"),
    "BarcodePicture/Photo12MP": ("time", 1000, "<= 1000 ms"),
    "Export/Text/100000": ("time", 300, "<= 300 ms"),
    "Export/HtmlTable/100000": ("time", 600, "<= 600 ms"),
    "Export/Xml/100000": ("time", 1000, "<= 1000 ms"),
    "Export/Site/100000": ("pages_per_s", 2000, ">= 2000 pages/s"),
    "Print/PreviewFirstPage/100000": ("time", 500, "<= 500 ms"),
    "Print/Pdf/100000": ("time", 15000, "<= 15000 ms"),
    "Stats/EveryField/100000": ("slowest_field_ms", 300, "slowest field <= 300 ms"),
    "Stats/BooksPerYear/100000": ("time", 300, "<= 300 ms"),
    "Loans/ListOpen/5000": ("time", 200, "<= 200 ms"),
    "Loans/HeaderSort/5000": ("time", 200, "<= 200 ms"),
    "Currency/ConvertAll/100000": ("time", 1000, "<= 1000 ms"),
    "Stats/EveryFieldPurchasePrice/100000": ("slowest_field_ms", 300, "slowest field <= 300 ms"),
    "MainWindow/OpenWithLoans/5000": ("time", 2000, "<= 2000 ms"),
    "Edit/BookDialogReady/100000": ("time", 100, "<= 100 ms"),
    "Edit/OkOnEdit/100000": ("time", 600, "<= 600 ms"),
    "Edit/Duplicate/100000": ("time", 600, "<= 600 ms"),
    "Edit/Remove1000/100000": ("time", 1000, "<= 1000 ms"),
    "Edit/AuthorCompletion/100000": ("time", 30, "<= 30 ms"),
    "Lists/ManagerOpen/100000": ("time", 300, "<= 300 ms"),
    "Lists/Switch/100000": ("time", 300, "<= 300 ms"),
    "Lists/FindDuplicates/100000": ("time", 500, "<= 500 ms"),
    "Online/Batch/100000": ("own_ms_per_isbn", 50, "own work <= 50 ms per ISBN"),
    "Online/DialogOpen/100000": ("time", 100, "<= 100 ms"),
}

# Command-line timings (hyperfine): the command as named in the table, its limit in ms.
CLI_TARGETS = {
    "tomekeep-cli info (100,000 books)": 350,
}

# Growth is judged against n log n: ten times the books may take this much longer before a case is
# flagged (1.5 times what n log n grows).
GROWTH_SLACK = 1.5

# What some of the benchmarks measure, printed under the table.
NOTES = [
    "- `Import/Csv`: a CSV of that many rows read, mapped, ready for the preview and merged into an empty",
    "  collection (counter `books`: the books imported); saving is not part of it.",
    "- `Online/Batch`: 100 ISBNs, half of them books of the collection, each searched and imported through the",
    "  loopback server and Open Library's parse scripts (Perl); `ms_per_isbn` includes the transfers and the",
    "  scripts, `own_ms_per_isbn` only the program's own processor time (the target's figure: the",
    "  transfers, the scripts and the waits are left out), `requests_per_isbn` counts the transfers.",
    "- `ScanMode/Row`: one scan checked against the collection and the queue and saved with the queue.",
    "- `BarcodePicture/Photo12MP`: the barcodes of a 4000 x 3000 photo with one book's EAN in it.",
    "- `MainWindow/Open`: the main window created on the collection file, shown offscreen and ready for input",
    "  (tree built, first list filled).",
    "- `MainWindow/KeepViewRefresh`: snapshot, rebuild, restore and list fill with the grouping Author and one",
    "  folder selected (counter `rows`: the rows of that folder).",
    "- `MainWindow/HeaderSort`: a header click that re-sorts every book of the collection node.",
    "- `BM_DetailsOfOneBook`: one book's collection XML, the default template and the HTML laid out in the viewer.",
    "- `Export/Text`, `Export/HtmlTable`: all books, already sorted, with the default columns plus ISBN and Notes,",
    "  written to a file. `Export/Site`: the Bookshelf index and a page per book, no pictures.",
    "- `Xml/AllBooks`: the collection XML of all books written as text, what the XML export writes.",
    "- `Print/PreviewFirstPage`: the list report of every book (default columns, sorted by title) from the sort to",
    "  the preview window with page 1 drawn. `Print/Pdf`: the whole report written as a PDF file.",
    "- `Save/FirstWithBackup`: the first save of a session over an opened file: the file as it was is copied",
    "  to the backups folder, then the collection is written. Later saves cost what `Save` does.",
    "- `Memory/Loaded`: what a loaded collection adds to the resident set (`rss_mb`, MiB) and the same per",
    "  book (`bytes_per_book`): 264 MiB at 100,000 books at first, 208 MiB after the first layout work,",
    "  161 MiB after the rarely filled values moved into parts of their own, 103 MiB now. What the last",
    "  step did, with the heap at 100,000 books after each: credits are values (role, person, identity,",
    "  index) side by side in one block per section, one pointer while a section has none, instead of a",
    "  64-byte list object in every section and a 64-byte object per credit (160 -> 140); a section's",
    "  leading article, notes, user fields and characters share one part made when the first is set",
    "  (-> 133); a partial date is its year, month and day, the Year list being found through the item's",
    "  collection (-> 131); every text of a book and a section is one pointer to its characters (-> 118),",
    "  and a text whose characters are all one byte in both Latin-1 and Windows-1252 (nearly every",
    "  catalogue text) is kept as those bytes after a 4-byte length, read from the file straight into its",
    "  block and written back byte for byte (-> 104). A book is 328 bytes (was 520), a section 120",
    "  (was 376). The file format is unchanged: the generated file loads and saves again byte for byte.",
    "  Sharing repeated texts while loading saved 14 MB but made loading 80 % slower and was dropped.",
    "- `tomekeep-cli info` counts each book as it is read and keeps none, and leaves freeing to the end of",
    "  the process; `make bench` times it on the 100,000-book file with hyperfine (2 warm-up runs, 10 runs).",
    "- Earlier layout work (CPU time in ms at 100,000 books, old and new run alternately): Load 432 and 301,",
    "  Sort/AuthorTitle 366 and 271, MainWindow/Open 801 and 693; `tomekeep-cli info` 748 and 297 ms.",
    "- Writing the file and the exports, before and after the writers were reworked (CPU time at 100,000",
    "  books): Save 581 and 225 ms (the value writer keeps one buffer that grows only when full and encodes",
    "  scrambled texts straight into it), Export/Text 520 and 359 ms, Export/Xml 1,858 and 883 ms (the text",
    "  stream writes into one string, ASCII goes through at once, and each pick-list entry's elements are",
    "  made once per document and copied for every book that uses them).",
    "- `Edit/BookDialogReady`: from the command to the book dialog on screen, with 20,000 persons in the",
    "  Author list. `Edit/OkOnEdit`, `Edit/Duplicate`, `Edit/Remove1000`: the command from OK to the saved",
    "  file, the rebuilt tree and the book selected again, on a window showing every book without folders.",
    "  What they cost besides the save: the tree's items (an item's node makes its text only when shown),",
    "  one sort of the books (a folder's list taken right after the folder was built is not sorted again).",
    "- `Lists/MergeAuthors`: two persons merged, the 15,886 books that use them re-pointed, saved and the",
    "  window rebuilt (the target is for 5,000 books). `Lists/FindDuplicates`: over 20,000 persons.",
    "- The exports, the usage counts, the folder tree's pass and the books-per-year count ask the processor",
    "  for each book's blocks a few books ahead (the book, then its main section and lists, then the title",
    "  and credits): before that, at 100,000 books, Export/Text took 365 ms, Export/HtmlTable 590 ms and",
    "  Export/Xml 1,391 ms in the suite (945 ms run alone), CountUsage/Author 14.5 ms, Filter/Author 21 ms.",
    "- `Export/Site`: the details pages are transformed on worker threads (one compiled template, each",
    "  thread its own transformation), fed eight pages at a time with the item's XML text written on the",
    "  main thread, which alone reads the collection; the CPU column counts the main thread only. Run on",
    "  its own the export's peak is 277 MB at 10,000 books and 2.5 GB at 100,000 (`peak_rss_mb` here is",
    "  the process's peak over the whole suite). Where it goes: the index template is given every book in",
    "  one libxml2 tree, about 18 KB a book (90 elements and 60 texts, 128 bytes a node), plus the result",
    "  tree. The index page is now streamed to its file rather than held four times over; a compact parse",
    "  or shared texts would save 5 to 10 %. Going well below needs the index template to be given less",
    "  (a lighter index document), which changes what user templates receive.",
    "- `Online/DialogOpen`: the online query dialog shown and ready with a batch list of 1,000 lines.",
    "- `MainWindow/OpenWithLoans`: `MainWindow/Open` at 100,000 books of which 5,000 are lent.",
    "- `Stats/EveryFieldPurchasePrice`: `Stats/EveryField` with the bars summing the purchase price.",
    "- Growth: the CPU time at 100,000 books over the CPU time at 10,000, and at 300,000 over 30,000; n log n",
    "  grows 12.5 and 12.2 times over those steps. A case growing more than 1.5 times that is marked `> n log n`.",
    "  The 300,000-book cases run the main figures only (load, save, sorts, usage, filter, memory).",
    "",
]

# Why the cases marked as growing faster than n log n do so, printed under their per-book figures.
STEEP_NOTE = [
    "Each of these is one pass over the books (usage, filter) or n log n comparisons of collation keys made",
    "once per book (sorts): the work per book, or per comparison, is the same at every size. What changes is",
    "where the data comes from. A pass reads the book, its main section, the credit list, each credit and its",
    "person, each in its own heap block: about 13 MB at 30,000 books, which the processor's cache holds, and",
    "45 MB at 100,000, which it does not; the cost per book steps up about three times between those sizes",
    "and then grows slowly. The sorts' keys are heap blocks of their own and step up the same way, from 30,000",
    "books on or, on a busier machine, already from 10,000. Hot members first (an item's main section and a",
    "section's credits at the start of the object) keep a pass to fewer cache lines per book, and the passes",
    "ask for the blocks of the books ahead (usage and filter: 145 and 213 ns per book at 100,000 before,",
    "about 105 and 140 now); what is left is the memory's latency, which a busy machine's other work makes",
    "worse. A sort compares keys three blocks deep (the book's entry, its values, the collation key); a",
    "flat key array would take the sorts closer to n log n.",
    "",
    "- `Stats/EveryField`: every pick-list field of books and of sections counted, sorted and cut to its first",
    "  page in turn, with the totals; the target applies to the slowest field (counter `slowest_field_ms`).",
    "- `Stats/BooksPerYear`: the years in which books were bought or read, counted over every book.",
    "- `Loans/ListOpen`, `Loans/HeaderSort`: the loan list's rows of 5,000 loans on \"All\" with the texts of the",
    "  first 40 rows, and a header click that re-sorts them.",
    "- `Currency/ConvertAll`: every price of every book multiplied (saving and the refresh not included).",
]

# Keys of a benchmark entry that are not user counters.
STANDARD_KEYS = {
    "name", "family_index", "per_family_instance_index", "run_name", "run_type", "repetitions",
    "repetition_index", "threads", "iterations", "real_time", "cpu_time", "time_unit", "error_occurred",
    "error_message", "label", "aggregate_name", "aggregate_unit",
}

TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1000.0}

# Run settings Google Benchmark appends to the name; they say nothing about what is measured.
RUN_SETTINGS = re.compile(r"/(iterations:\d+|real_time|manual_time|min_time:[0-9.]+s?|repeats:\d+|threads:\d+)")


def short_name(name):
    return RUN_SETTINGS.sub("", name)


def format_number(value):
    if value >= 100:
        return f"{value:,.0f}"
    if value >= 10:
        return f"{value:.1f}"
    if value >= 0.1 or value == 0:
        return f"{value:.2f}"
    return f"{value:.2g}"


def format_counter(value):
    return f"{int(value):,}" if float(value).is_integer() else format_number(value)


def counters(bench):
    return {k: v for k, v in bench.items() if k not in STANDARD_KEYS and isinstance(v, (int, float))}


def verdict(name, time_ms, values):
    target = TARGETS.get(name)
    if not target:
        return "", ""
    figure, limit, text = target
    value = time_ms if figure == "time" else values.get(figure)
    if value is None:
        return text, "no figure"
    met = value >= limit if text.startswith(">=") else value <= limit
    return text, "met" if met else "MISSED"


SIZED = re.compile(r"^(.*)/(\d+)$")


def growth_step(small, large):
    return (large * math.log(large)) / (small * math.log(small))


def growths(benches):
    """Per name: the growth text for the row of the larger size of each pair (10k to 100k, 30k to 300k).

    Growth compares CPU times: on a shared machine the wall clock also counts the waits for other work.
    Memory cases measure bytes, not speed, and have no growth."""
    times = {}
    for bench in benches:
        name = short_name(bench.get("name", ""))
        if bench.get("error_occurred") or name.startswith("Memory/"):
            continue
        times[name] = bench.get("cpu_time", 0) * TO_MS.get(bench.get("time_unit", "ns"), 1e-6)
    result, flagged = {}, []
    for name, time_ms in times.items():
        match = SIZED.match(name)
        if not match:
            continue
        base, size = match.group(1), int(match.group(2))
        smaller = times.get(f"{base}/{size // 10}")
        if size % 10 or not smaller:
            continue
        ratio = time_ms / smaller
        steep = ratio > GROWTH_SLACK * growth_step(size // 10, size)
        result[name] = f"x{ratio:.1f}" + (" > n log n" if steep else "")
        if steep:
            flagged.append(name)
    return result, flagged


def per_book(benches, steep):
    """For each case flagged as steep: its CPU time at every size per book (ns), or for a sort per
    comparison (n log2 n), as one line."""
    lines = []
    for base in dict.fromkeys(SIZED.match(name).group(1) for name in steep):
        figures = []
        for bench in benches:
            match = SIZED.match(short_name(bench.get("name", "")))
            if match and match.group(1) == base and not bench.get("error_occurred"):
                books = int(match.group(2))
                cpu_ns = bench.get("cpu_time", 0) * TO_MS.get(bench.get("time_unit", "ns"), 1e-6) * 1e6
                steps = books * math.log2(books) if "Sort" in base else books
                figures.append(f"{cpu_ns / steps:.0f} at {books:,}")
        unit = "ns per comparison" if "Sort" in base else "ns per book"
        lines.append(f"  - `{base}`: " + ", ".join(figures) + f" {unit}")
    return lines


def cli_rows(path):
    """Rows of the command-line table from hyperfine's JSON, and the names that missed their limit."""
    if not path or not os.path.exists(path):
        return [], []
    with open(path, encoding="utf-8") as f:
        results = json.load(f).get("results", [])
    rows, missed = [], []
    for result in results:
        name = result.get("command", "?")
        mean, sd = result.get("mean", 0) * 1000, (result.get("stddev") or 0) * 1000
        low, high = result.get("min", 0) * 1000, result.get("max", 0) * 1000
        limit = CLI_TARGETS.get(name)
        verdict_text = "" if limit is None else ("met" if mean <= limit else "MISSED")
        if verdict_text == "MISSED":
            missed.append(name)
        rows.append([name, f"{mean:.0f} ± {sd:.0f}", f"{low:.0f} to {high:.0f}", str(len(result.get("times", []))),
                     "" if limit is None else f"<= {limit} ms", verdict_text])
    return rows, missed


def row(bench, growth):
    name = short_name(bench.get("name", "?"))
    if bench.get("error_occurred"):
        return [name, "error: " + bench.get("error_message", ""), "", "", "", "", "", ""]
    to_ms = TO_MS.get(bench.get("time_unit", "ns"), 1e-6)
    time_ms = bench.get("real_time", 0) * to_ms
    cpu_ms = bench.get("cpu_time", 0) * to_ms
    values = counters(bench)
    target, result = verdict(name, time_ms, values)
    shown = ", ".join(f"{k} {format_counter(v)}" for k, v in values.items())
    return [name, format_number(time_ms), format_number(cpu_ms), str(bench.get("iterations", "")), shown,
            growth.get(name, ""), target, result]


def escape(text):
    return str(text).replace("|", "\\|")


def main(argv):
    if len(argv) not in (3, 4):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    with open(argv[1], encoding="utf-8") as f:
        data = json.load(f)

    benches = [b for b in data.get("benchmarks", []) if b.get("run_type", "iteration") == "iteration"]
    growth, steep = growths(benches)
    rows = [row(b, growth) for b in benches]
    missed = [r[0] for r in rows if r[-1] == "MISSED"]
    cli, cli_missed = cli_rows(argv[3] if len(argv) == 4 else None)
    missed += cli_missed

    library = data.get("context", {}).get("library_build_type", "")
    now = datetime.datetime.now(datetime.timezone.utc)
    lines = [
        "# Benchmarks",
        "",
        "Latest figures of `make bench` (Google Benchmark, Release build) over synthetic book collections",
        "made by `bench/SyntheticCollection.cpp` (fixed seed). The time per run is wall-clock time and is what",
        "the targets (at 100,000 books) are checked against. CPU time is the benchmark's own processor time; a",
        "wide gap between the two means the run waited, for the disk or for other work on a shared machine.",
        "",
        f"- Date: {now.strftime('%Y-%m-%d %H:%M UTC')}",
        f"- CPU: {cpu_model()}",
        f"- Processors (nproc): {processors()}",
        f"- Memory: {total_memory()}",
        f"- Load average when the report was written: {load_average()}",
        "",
        "| Benchmark | Time per run (ms) | CPU time (ms) | Iterations | Counters | Growth | Target | Result |",
        "|---|---:|---:|---:|---|---|---|---|",
    ]
    lines += ["| " + " | ".join(escape(cell) for cell in r) + " |" for r in rows]
    lines.append("")
    if cli:
        lines += [
            "Command line, timed with hyperfine (wall clock, the whole process from start to exit):",
            "",
            "| Command | Mean ± σ (ms) | Range (ms) | Runs | Target | Result |",
            "|---|---:|---:|---:|---|---|",
        ]
        lines += ["| " + " | ".join(escape(cell) for cell in r) + " |" for r in cli]
        lines.append("")
    lines += NOTES
    if library == "debug":
        lines += ["The Google Benchmark library itself is a debug build (as Debian ships it); that touches only its",
                  "own timing loop, not the code measured.", ""]
    if missed:
        lines += [f"Missed targets: {', '.join(missed)}.", ""]
    if steep:
        lines += [f"Growing faster than n log n: {', '.join(steep)}. CPU time per unit of work:", ""]
        lines += per_book(benches, steep)
        lines += [""] + STEEP_NOTE

    with open(argv[2], "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
