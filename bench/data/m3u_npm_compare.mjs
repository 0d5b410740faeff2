// Times two npm playlist parsers on one file, from its bytes to their records, the way
// bench_data_m3u's decodeAndParse100k times ours. Run by compare_m3u_parsers.sh with the folder the
// packages were installed in (outside the repository).
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';
import { join } from 'node:path';

const [file, modules] = process.argv.slice(2);
const require = createRequire(join(modules, 'package.json'));
const freearhey = require('iptv-playlist-parser');
const { parseM3U } = await import(pathToFileURL(join(modules, 'node_modules/@iptv/playlist/dist/playlist.js')));
const bytes = readFileSync(file);

function time(name, version, parse) {
    let best = Infinity;
    let count = 0;
    for (let i = 0; i < 7; ++i) {
        const start = process.hrtime.bigint();
        const parsed = parse(bytes.toString('utf8'));
        const ms = Number(process.hrtime.bigint() - start) / 1e6;
        count = (parsed.items ?? parsed.channels).length;
        if (i > 1) best = Math.min(best, ms); // the first runs warm the JIT
    }
    console.log(`${name} ${version}: ${best.toFixed(1)} ms, ${(bytes.length / 1e6 / (best / 1000)).toFixed(0)} MB/s, ${count} channels`);
}

time('iptv-playlist-parser', '0.15.2', (text) => freearhey.parse(text));
time('@iptv/playlist', '1.2.1', (text) => parseM3U(text));
