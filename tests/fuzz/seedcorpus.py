#!/usr/bin/env python3
"""Seeds a fuzz target's corpus folder from the real data (never committed: it is copied at run time).

usage: seedcorpus.py REALDATA_FOLDER TARGET CORPUS_FOLDER
"""
import gzip
import hashlib
import pathlib
import sys

realdata, target, corpus = pathlib.Path(sys.argv[1]), sys.argv[2], pathlib.Path(sys.argv[3])
corpus.mkdir(parents=True, exist_ok=True)


def files(folder, *patterns):
    found = set()
    for pattern in patterns:
        found.update(p for p in (realdata / folder).rglob(pattern) if p.is_file())
    return sorted(found)


def put(data: bytes):
    (corpus / hashlib.sha1(data).hexdigest()).write_bytes(data)


playlists = files("m3u", "*.m3u", "*.m3u8")
answers = files("xtream", "*.json") + files("m3u", "*.json")


def playlist_lines(keep, limit):
    seen = set()
    for playlist in playlists:
        for line in playlist.read_bytes().splitlines():
            piece = keep(line.strip())
            if piece and piece not in seen:
                seen.add(piece)
                if len(seen) >= limit:
                    return seen
    return seen


if target == "m3u":
    for p in playlists:
        put(p.read_bytes())
elif target in ("json_splitter", "json_stream", "json_records"):
    for p in answers:
        put(p.read_bytes())
elif target == "gzip":
    for p in (answers + playlists)[::10]:
        put(gzip.compress(p.read_bytes()[:65536], 6))
    put(gzip.compress(b"") + gzip.compress(b"[1]"))
elif target == "server_url":
    for line in playlist_lines(lambda l: l if l and not l.startswith(b"#") else None, 400):
        put(line)
    for shape in [b"example.com", b"  example.com  ", b"example.com:8080", b"https://example.com",
                  b"https://example.com:80", b"HTTP://Example.COM", b"ftp://example.com", b"http://",
                  b"http://example.com/sub/player_api.php?username=u&password=p",
                  b"http://example.com:8080/get.php?username=u&password=p&type=m3u_plus&output=ts",
                  b"http://example.com/a//b/", b"example.com/x?next=http://y", b"http://[::1]:8000/GET.PHP",
                  b"http://user:pass@example.com/php", b"http://example.com/?username=u&password="]:
        put(shape)
elif target == "title_tags":
    titles = playlist_lines(lambda l: l[l.rfind(b",") + 1:] if l.startswith(b"#EXTINF") else None, 400)
    for title in titles:
        put(title)
    put("EN - News\nFR| Sport\nDE: Film\nUSA: Film\nHD-UK: News\n4K-FR - Movie\nNews EN\n"
        "Film (1999)\nFilm (1899)\nSport ᶠᴴᴰ\nChannel 1080p\nChannel10\nHDTV".encode())
elif target == "xmltv":
    # Long guides are cut after a whole element and closed again, a few windows of each, so the seeds
    # stay short and well-formed.
    limit = 8192
    for p in files("xmltv", "*.xml", "*.xml.gz"):
        data = p.read_bytes()
        if p.name.endswith(".gz"):
            data = gzip.decompress(data)
        if len(data) <= limit:
            put(data)
            continue
        head_end = data.find(b">", data.find(b"<tv")) + 1
        head = data[:head_end]
        for start in range(head_end, len(data), len(data) // 10 or 1):
            at = data.find(b"<channel" if start == head_end else b"<programme", start)
            if at < 0:
                break
            window = data[at:at + limit - len(head) - 16]
            end = max(window.rfind(b"</programme>") + 12, window.rfind(b"</channel>") + 10)
            if end > 12:
                put(head + b"\n" + window[:end] + b"\n</tv>\n")
    put(b'<?xml version="1.0" encoding="ISO-8859-1"?>\n<tv><programme start="20240101120000 +0100" '
        b'channel="a"><title lang="fr">Caf\xe9 &amp; cr\xe8me</title><desc><![CDATA[<b>x</b>]]></desc>'
        b'</programme></tv>\n')
    put(b'\xef\xbb\xbf<tv><channel id="a&#x41;"><display-name>A</display-name><icon src="i.png"/></channel>'
        b'<programme start="20240229" stop="2024022901-05:30" channel="a"><title>T</title>'
        b'<episode-num system="xmltv_ns">1.2.0/1</episode-num><!-- </programme> --></programme></tv>')
else:
    sys.exit(f"no seeds for {target}")
