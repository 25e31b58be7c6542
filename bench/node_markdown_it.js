#!/usr/bin/env node
// markdown-it alone in node, configured as the application's renderer, as the benchmarks' floor.
//
//   node node_markdown_it.js <js folder>
//     a server on standard input and output, one command a line, one answer a line:
//       text <note file>   reads the note the next renders use; answers "ok <bytes>"
//       warm <at least>    renders until the timings settle (the rule of bench/Timings.h: at
//                          least <at least> and 10 renders, then until the median of the last five
//                          is within 3 % of the five before, at most 400 renders or 20 s);
//                          answers the number of renders
//       render <n>         renders n times; answers the seconds of each, separated by spaces
//   node node_markdown_it.js <js folder> --first <note file> [<note file rendered before>]
//     the first render of the note in this fresh process (after the other note's render, when
//     given); prints its seconds, then the seconds markdown-it and its plugins took to load.
//   node node_markdown_it.js <js folder> --peak <note file>
//     renders the note once in this fresh process and writes the page out; prints its peak
//     resident memory in bytes with the page rendered, then with it written out. The peak is the
//     process's own high-water mark (VmHWM of /proc/self/status): the system's maxRSS of a
//     process started by another keeps the high-water mark of the one it was started from, so it
//     read the benchmark program's own peak whenever that was the larger.
"use strict";

const loadStart = process.hrtime.bigint();
const fs = require("fs");
const path = require("path");
const readline = require("readline");
const [jsDir, mode, noteArg] = process.argv.slice(2);
const load = (name) => require(require.resolve(name, { paths: [path.resolve(jsDir)] }));

const md = load("markdown-it")({ file: "js/markdown-it/markdown-it.min.8.3.1.js", html: true,
                                 typographer: true, linkify: true });
md.use(load("markdown-it-deflist"));
md.use(load("markdown-it-footnote"));
md.use(load("markdown-it-abbr"));
md.use(load("markdown-it-sub"));
md.use(load("markdown-it-sup"));
md.use(load("markdown-it-ins"));
md.use(load("markdown-it-mark"));
md.use(load("markdown-it-checkbox"), { divWrap: true, divClass: "checkbox abc-checkbox abc-checkbox-success" });
md.use(load("markdown-it-mathjax")());
md.use(load("markdown-it-inject-linenumbers"));
md.use(load("markdown-it-anchor"), { permalink: false, permalinkClass: "header-anchor",
                                     permalinkSymbol: "\u00B6", permalinkBefore: false });
md.disable(["math", "texMath"], false);  // the math setting is off in the benchmarks

const ownPeakBytes = () => {
  const found = /^VmHWM:\s*(\d+) kB$/m.exec(fs.readFileSync("/proc/self/status", "utf8"));
  if (!found) throw new Error("no VmHWM in /proc/self/status");
  return Number(found[1]) * 1024;
};

const loadSeconds = Number(process.hrtime.bigint() - loadStart) / 1e9;

if (mode === "--first") {
  const text = fs.readFileSync(noteArg, "utf8");
  const before = process.argv[5];
  if (before !== undefined && md.render(fs.readFileSync(before, "utf8")).length === 0) process.exit(1);
  const start = process.hrtime.bigint();
  const html = md.render(text);
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  if (html.length === 0) process.exit(1);
  process.stdout.write(seconds.toFixed(9) + " " + loadSeconds.toFixed(9) + "\n");
  process.exit(0);
}

if (mode === "--peak") {
  const text = fs.readFileSync(noteArg, "utf8");
  const html = md.render(text);
  if (html.length === 0) process.exit(1);
  const rendered = ownPeakBytes();
  // Until it is read, the render's result is a tree of the pieces it was joined from; a page has
  // to leave the engine as UTF-8 text, as the application's page does.
  const out = fs.openSync("/dev/null", "w");
  fs.writeSync(out, html, null, "utf8");
  fs.closeSync(out);
  process.stdout.write(String(rendered) + " " + String(ownPeakBytes()) + "\n");
  process.exit(0);
}

let text = "";
const timed = () => {
  const start = process.hrtime.bigint();
  md.render(text);
  return Number(process.hrtime.bigint() - start) / 1e9;
};
const median = (xs) => {
  const s = xs.slice().sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};
const settled = (runs) => {
  if (runs.length < 10) return false;
  const last = median(runs.slice(-5));
  const before = median(runs.slice(-10, -5));
  return before > 0 && last <= before * 1.03 && last >= before * 0.97;
};

const lines = readline.createInterface({ input: process.stdin });
lines.on("line", (line) => {
  const space = line.indexOf(" ");
  const command = space < 0 ? line : line.slice(0, space);
  const arg = space < 0 ? "" : line.slice(space + 1);
  if (command === "text") {
    text = fs.readFileSync(arg, "utf8");
    process.stdout.write("ok " + Buffer.byteLength(text) + "\n");
  } else if (command === "warm") {
    const atLeast = Math.max(10, parseInt(arg, 10) || 0);
    const runs = [];
    let spent = 0;
    while (runs.length < atLeast || (!settled(runs) && runs.length < 400 && spent < 20)) {
      runs.push(timed());
      spent += runs[runs.length - 1];
    }
    process.stdout.write(runs.length + "\n");
  } else if (command === "render") {
    const n = Math.max(1, parseInt(arg, 10) || 1);
    const out = [];
    for (let i = 0; i < n; ++i) out.push(timed());
    process.stdout.write(out.join(" ") + "\n");
  } else {
    process.stdout.write("error unknown command\n");
  }
});
