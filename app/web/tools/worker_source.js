// Writes the cast page's worker as one plain script the page can load from its file: nerlo_cast.js (the
// table command compiled to WebAssembly) and the worker's bundle, joined, as the string
// nerloCastWorkerSource, which the page starts from a blob.
// Usage: node worker_source.js MODULE.js WORKER_BUNDLE.js OUTPUT.js
'use strict';

const fs = require('node:fs');

const [moduleFile, workerFile, outputFile] = process.argv.slice(2);
const source = fs.readFileSync(moduleFile, 'utf8') + '\n' + fs.readFileSync(workerFile, 'utf8');
fs.writeFileSync(outputFile, `// The cast page's worker: nerlo-calc's table command as WebAssembly, and its messages to the page.\n` +
    `var nerloCastWorkerSource = ${JSON.stringify(source)};\n`);
