#!/usr/bin/env node
// Builds the application's script engines and stages the page resources from node_modules.
//
//   node build-resources.js <resources folder> <stamp file>
//
// markdown-it ships a browser build of its own, which is copied. Every plugin and remark is
// bundled from its package's entry with esbuild into one script that defines the global the
// renderer installs: two published browser builds lag behind their package (the definition-list
// build is 2.0.0's and the checkbox build is 1.0.0's, which ignores its options), and bundling
// the entries keeps the engine's code identical to what node's require() loads.
"use strict";

const fs = require("fs");
const path = require("path");
const esbuild = require("esbuild");

const [outRoot, stampFile] = process.argv.slice(2);
if (!outRoot || !stampFile) {
  console.error("usage: build-resources.js <resources folder> <stamp file>");
  process.exit(2);
}

const modules = path.join(__dirname, "node_modules");
const pkgDir = (name) => path.join(modules, name);

function copyFile(from, to) {
  fs.mkdirSync(path.dirname(to), { recursive: true });
  fs.copyFileSync(from, to);
}

function copyTree(from, to) {
  fs.cpSync(from, to, { recursive: true, force: true });
}

// markdown-it and its plugins, at the paths and under the global names the renderer uses.
const engineDir = path.join(outRoot, "js", "markdown-it");
copyFile(path.join(pkgDir("markdown-it"), "dist", "markdown-it.min.js"),
         path.join(engineDir, "markdown-it.min.8.3.1.js"));

const plugins = [
  ["markdown-it-deflist", "markdownitDeflist", "markdown-it-deflist.min.2.0.1.js", true],
  ["markdown-it-footnote", "markdownitFootnote", "markdown-it-footnote.min.3.0.1.js", true],
  ["markdown-it-abbr", "markdownitAbbr", "markdown-it-abbr.min.1.0.4.js", true],
  ["markdown-it-sub", "markdownitSub", "markdown-it-sub.min.1.0.0.js", true],
  ["markdown-it-sup", "markdownitSup", "markdown-it-sup.min.1.0.0.js", true],
  ["markdown-it-ins", "markdownitIns", "markdown-it-ins.min.2.0.0.js", true],
  ["markdown-it-mark", "markdownitMark", "markdown-it-mark.min.2.0.0.js", true],
  // The registry's newest checkbox plugin is 1.1.0; the file keeps the name the renderer asks for.
  ["markdown-it-checkbox", "markdownitCheckbox", "markdown-it-checkbox.min.1.1.1.js", true],
  ["markdown-it-mathjax", "markdownitMathjax", "markdown-it-mathjax.2.0.0.js", false],
  ["markdown-it-inject-linenumbers", "markdownitInjectLinenumbers",
   "markdown-it-inject-linenumbers.min.js", true],
  ["markdown-it-anchor", "markdownitAnchor", "markdown-it-anchor.min.4.0.0.js", true],
];

const bundleDefaults = {
  bundle: true,
  format: "iife",
  platform: "neutral",
  mainFields: ["main"],
  target: "es2017",
  legalComments: "inline",
  logLevel: "warning",
  write: true,
  absWorkingDir: __dirname,
};

async function main() {
  // Our rewrite of linkify's fuzzy link patterns for the engine, loaded after markdown-it.
  copyFile(path.join(__dirname, "engine", "linkify-patterns.js"),
           path.join(engineDir, "linkify-patterns.js"));
  // And of markdown-it's typographic replacements, for the same reason.
  copyFile(path.join(__dirname, "engine", "typographer-patterns.js"),
           path.join(engineDir, "typographer-patterns.js"));
  // And of two plugins' core rules, whose time grew with the square of the note.
  copyFile(path.join(__dirname, "engine", "plugin-rules.js"),
           path.join(engineDir, "plugin-rules.js"));
  // And of markdown-it's normalisation of link addresses, whose garbage filled the engine's heap.
  copyFile(path.join(__dirname, "engine", "link-normalize.js"),
           path.join(engineDir, "link-normalize.js"));

  for (const [pkg, globalName, file, minify] of plugins) {
    await esbuild.build({
      ...bundleDefaults,
      entryPoints: [require.resolve(pkg, { paths: [__dirname] })],
      globalName,
      minify,
      outfile: path.join(engineDir, file),
    });
  }

  // remark: its file layer needs `path` and `process.cwd`, which the engine lacks.
  await esbuild.build({
    ...bundleDefaults,
    entryPoints: [require.resolve("remark", { paths: [__dirname] })],
    globalName: "remark",
    minify: true,
    alias: { path: "path-browserify" },
    inject: [path.join(__dirname, "shims", "process.js")],
    outfile: path.join(outRoot, "js", "remark", "remark.min.7.0.0.js"),
  });

  stagePageFiles();
  fs.mkdirSync(path.dirname(stampFile), { recursive: true });
  fs.writeFileSync(stampFile, new Date().toISOString() + "\n");
}

// The browser files the rendered pages link, at the places the page container names.
function stagePageFiles() {
  const bs4 = path.join(outRoot, "theme_base", "bootstrap4");
  const bootstrap = path.join(pkgDir("bootstrap"), "dist");
  copyFile(path.join(bootstrap, "css", "bootstrap.min.css"),
           path.join(bs4, "css", "bootstrap.min.css"));
  copyFile(path.join(bootstrap, "js", "bootstrap.bundle.min.js"),
           path.join(bs4, "js", "bootstrap.bundle.min.js"));
  copyFile(path.join(pkgDir("jquery"), "dist", "jquery.min.js"),
           path.join(bs4, "js", "jquery.min.js"));

  // The checkbox style sheet ships unminified only.
  esbuild.buildSync({
    entryPoints: [path.join(pkgDir("awesome-bootstrap-checkbox"), "awesome-bootstrap-checkbox.css")],
    minify: true,
    legalComments: "inline",
    logLevel: "warning",
    outfile: path.join(bs4, "vendor", "css", "awesome-bootstrap-checkbox.min.css"),
  });

  // Prism with the languages the code blocks name (and the ones notes use most), in the order of
  // their dependencies.
  const prism = pkgDir("prismjs");
  copyFile(path.join(prism, "themes", "prism.min.css"), path.join(bs4, "vendor", "css", "prism.min.css"));
  const languages = ["markup", "css", "clike", "javascript", "c", "cpp", "objectivec", "coffeescript",
                     "json", "markup-templating", "php", "ruby", "swift", "yaml", "bash", "python",
                     "java", "sql", "diff", "markdown", "go", "rust"];
  const parts = [fs.readFileSync(path.join(prism, "components", "prism-core.min.js"), "utf8")];
  for (const lang of languages)
    parts.push(fs.readFileSync(path.join(prism, "components", `prism-${lang}.min.js`), "utf8"));
  fs.mkdirSync(path.join(bs4, "vendor", "js"), { recursive: true });
  fs.writeFileSync(path.join(bs4, "vendor", "js", "prism.min.js"), parts.join("\n") + "\n");

  // Font Awesome 5.12.0: the style sheets find their fonts in ../webfonts.
  const fa = pkgDir("@fortawesome/fontawesome-free");
  const faOut = path.join(bs4, "vendor", "font-awesome");
  for (const css of ["all.min.css", "v4-shims.min.css"])
    copyFile(path.join(fa, "css", css), path.join(faOut, "css", css));
  copyTree(path.join(fa, "webfonts"), path.join(faOut, "webfonts"));

  // The application's own page script, minified; its stylesheet and the folder icon are plain
  // resources (resources/theme_base).
  esbuild.buildSync({
    entryPoints: [path.join(__dirname, "page", "zr_base.js")],
    minify: true,
    target: "es2017",
    logLevel: "warning",
    outfile: path.join(bs4, "vendor", "js", "zr_base.min.js"),
  });

  // MathJax 2.7 with everything the TeX-MML-AM_CHTML configuration loads; the unpacked sources
  // and the tests stay out.
  const mj = pkgDir("mathjax");
  const mjOut = path.join(outRoot, "js", "mathjax");
  copyFile(path.join(mj, "MathJax.js"), path.join(mjOut, "MathJax.js"));
  for (const dir of ["config", "extensions", "fonts", "jax", "localization"])
    copyTree(path.join(mj, dir), path.join(mjOut, dir));
}

main().catch((err) => {
  console.error(err && err.stack ? err.stack : String(err));
  process.exit(1);
});
