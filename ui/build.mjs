// Assembles the editor page and its resources into <outDir>:
//   plugin-ui.html (inline style sheet, markup, inline script), js/vexapedia.js,
//   js/sweep-scope.js, vexapedia/content.json and the five font files.
// Output is byte-for-byte deterministic; a file is rewritten only when it changed.
import * as esbuild from 'esbuild';
import { readFile, writeFile, mkdir } from 'node:fs/promises';
import { readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';
import { generateParameters } from './tools/parameters.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const require = createRequire(import.meta.url);

// Browsers the editor runs in: WebView2 (Chromium) and WebKitGTK.
const TARGET = ['chrome109', 'safari16'];

/** The editor's resource routes (route, file under the build folder, MIME type; fonts: the file in
 *  their package, whose latin subset covers every glyph the panel uses). The plug-in's build, its
 *  resource provider and the test servers read the same list. */
export const ROUTES = JSON.parse(readFileSync(join(here, 'routes.json'), 'utf8'));

async function bundle(entry, loader) {
  const result = await esbuild.build({
    entryPoints: [join(here, entry)],
    bundle: true,
    write: false,
    minify: true,
    legalComments: 'none',
    // Plain ASCII (non-ASCII as escapes): the editor's browser may decode the documents as Latin-1.
    charset: 'ascii',
    target: TARGET,
    logLevel: 'silent',
    ...(loader === 'css' ? { external: ['/fonts/*'] } : { format: 'iife', platform: 'browser' }),
  });
  return result.outputFiles[0].text;
}

// The page is served without a charset, and WebKitGTK then decodes it as windows-1252 whatever
// the meta tag says; character references read the same in every engine. The inline style and
// script are ASCII already, so every character left is in the markup.
export function asciiMarkup(html) {
  return html.replace(/[\u0080-\u{10ffff}]/gu, (c) => `&#x${c.codePointAt(0).toString(16).toUpperCase()};`);
}

async function writeIfChanged(path, data) {
  const bytes = typeof data === 'string' ? Buffer.from(data, 'utf8') : data;
  try {
    const old = await readFile(path);
    if (old.equals(bytes)) return false;
  } catch {
    // not there yet
  }
  await mkdir(dirname(path), { recursive: true });
  await writeFile(path, bytes);
  return true;
}

export async function build(outDir) {
  generateParameters();
  const { renderPage } = await import('./src/markup/page.js');
  const [css, script, vexapedia, scope, content] = await Promise.all([
    bundle('src/styles/index.css', 'css'),
    bundle('src/main.js', 'js'),
    bundle('src/vexapedia/index.js', 'js'),
    bundle('src/sweep-scope/index.js', 'js'),
    readFile(join(here, 'src/vexapedia/content.json'), 'utf8'),
  ]);
  JSON.parse(content); // a broken content document must fail the build, not the page
  if (/<\/(script|style)/i.test(script + css)) throw new Error('inline code contains a closing tag');
  const files = {
    'plugin-ui.html': asciiMarkup(renderPage({ css, script })),
    'js/vexapedia.js': vexapedia,
    'js/sweep-scope.js': scope,
    'vexapedia/content.json': content,
  };
  for (const { file, from } of ROUTES) if (from) files[file] = await readFile(require.resolve(from));
  const routed = ROUTES.map((r) => r.file).sort();
  if (JSON.stringify(Object.keys(files).sort()) !== JSON.stringify(routed)) throw new Error(`the build makes ${Object.keys(files).sort()}, the routes serve ${routed}`);
  const written = [];
  for (const [name, data] of Object.entries(files)) {
    if (await writeIfChanged(join(outDir, name), data)) written.push(name);
  }
  return { files: Object.keys(files), written };
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const outDir = process.argv[2];
  if (!outDir) {
    console.error('usage: node build.mjs <outDir>');
    process.exit(2);
  }
  build(resolve(outDir)).then(
    ({ written }) => console.log(`ui: ${written.length ? `wrote ${written.join(', ')}` : 'up to date'}`),
    (err) => {
      console.error(`ui build failed: ${err && err.message ? err.message : err}`);
      process.exit(1);
    },
  );
}
