// Writes the cast page's worker as one plain script the page can load from its file: nerlo_cast.js (the
// table command compiled to WebAssembly: its loader, and its module gzip-compressed in base64 as
// nerloCastWasm, which the worker inflates) and the worker's bundle, joined, as the string
// nerloCastWorkerSource, which the page starts from a blob. Compressed, the module is a third of its size
// in base64 alone (a page opened from its file cannot fetch a .wasm beside it).
// Usage: node worker_source.js MODULE.js MODULE.wasm WORKER_BUNDLE.js OUTPUT.js
'use strict';

const fs = require('node:fs');
const zlib = require('node:zlib');

const [moduleFile, wasmFile, workerFile, outputFile] = process.argv.slice(2);
// gzip's header holds no time or name here: the same module gives the same bytes.
const wasm = zlib.gzipSync(fs.readFileSync(wasmFile), { level: zlib.constants.Z_BEST_COMPRESSION }).toString('base64');
const source = fs.readFileSync(moduleFile, 'utf8') + `\nvar nerloCastWasm = "${wasm}";\n` + fs.readFileSync(workerFile, 'utf8');
fs.writeFileSync(outputFile, `// The cast page's worker: nerlo-calc's table command as WebAssembly, and its messages to the page.\n` +
    `var nerloCastWorkerSource = ${JSON.stringify(source)};\n`);
