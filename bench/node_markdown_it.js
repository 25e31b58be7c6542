#!/usr/bin/env node
// markdown-it alone in node, configured as the application's renderer, on a note read from a file:
// prints the seconds of each timed render, one per line, after a few untimed ones.
//   node node_markdown_it.js <js folder> <note file> <timed renders>
"use strict";

const fs = require("fs");
const path = require("path");
const [jsDir, noteFile, countArg] = process.argv.slice(2);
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

const text = fs.readFileSync(noteFile, "utf8");
const count = Math.max(1, parseInt(countArg, 10) || 10);
md.disable(["math", "texMath"], false);  // the math setting is off in the benchmark
for (let i = 0; i < 3; ++i) md.render(text);
const out = [];
for (let i = 0; i < count; ++i) {
  const start = process.hrtime.bigint();
  md.render(text);
  out.push(Number(process.hrtime.bigint() - start) / 1e9);
}
process.stdout.write(out.join("\n") + "\n");
