// Times one npm XMLTV parser on one file, from its bytes on disk to its records, and prints one JSON
// line. Run by xmltv_bench.py with the folder the packages were installed in.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';
import { join, resolve } from 'node:path';

const [which, file, folder] = process.argv.slice(2);
const modules = resolve(folder);
const require = createRequire(join(modules, 'package.json'));

let parse;
if (which === 'epg-parser') {
    const epgParser = require('epg-parser');
    parse = (text) => {
        const out = epgParser.parse(text);
        return { channels: out.channels.length, programmes: out.programs.length };
    };
} else {
    const { parseXmltv } = await import(pathToFileURL(join(modules, 'node_modules/@iptv/xmltv/dist/xmltv.js')));
    parse = (text) => {
        const out = parseXmltv(text);
        return { channels: (out.channels ?? []).length, programmes: (out.programmes ?? []).length };
    };
}

const start = process.hrtime.bigint();
const bytes = readFileSync(file);
const counts = parse(bytes.toString('utf8'));
const ms = Number(process.hrtime.bigint() - start) / 1e6;
console.log(JSON.stringify({ ms, bytes: bytes.length, ...counts }));
