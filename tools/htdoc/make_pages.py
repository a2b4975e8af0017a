#!/usr/bin/env python3
"""Builds the textbook's page files htdoc/1 … htdoc/126, htdoc/136 … htdoc/177 and the user guide
htdoc/130 from the body fragments in bodies/<page>.html.

Each page gets its entry's caption as title and heading, the chain of sections above it, the list of
its sub-entries (for a group) and links to the previous and next entries of the table of contents.
The captions and the tree come from the program's own table, content/tableofcontents.cpp.

Run: python3 tools/htdoc/make_pages.py   (from anywhere; writes into htdoc/ of the checkout)
"""
import html
import pathlib
import re
import sys

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parents[1]
TABLE = ROOT / "content" / "tableofcontents.cpp"
BODIES = HERE / "bodies"
OUT = ROOT / "htdoc"

STYLE = """
body { margin: 0; padding: 14px 22px 24px; background: #fbfaf6; color: #222;
       font: 15px/1.55 "DejaVu Serif", Georgia, "Times New Roman", serif; }
nav.crumbs { font: 12px/1.4 "DejaVu Sans", Arial, sans-serif; color: #777; margin-bottom: 6px; }
nav.crumbs a { color: #5a6f8c; text-decoration: none; }
h1 { font-size: 22px; line-height: 1.3; color: #1f3a5f; margin: 4px 0 10px;
     padding-bottom: 6px; border-bottom: 2px solid #c9b27c; }
h2 { font-size: 17px; color: #1f3a5f; margin: 18px 0 6px; }
h3 { font-size: 15px; color: #333; margin: 14px 0 4px; }
p.lead { font-style: italic; color: #444; }
p.emblem { text-align: center; margin: 8px 0; }
a { color: #2d5d9f; }
blockquote { margin: 10px 0 10px 12px; padding: 4px 12px; border-left: 3px solid #c9b27c; color: #444; }
table { border-collapse: collapse; margin: 8px 0; }
th, td { border: 1px solid #cfc8b8; padding: 4px 8px; vertical-align: top; }
th { background: #efe9dc; }
ol.contents li { margin: 2px 0; }
nav.pager { margin-top: 22px; padding-top: 8px; border-top: 1px solid #ddd;
            font: 13px/1.4 "DejaVu Sans", Arial, sans-serif; display: flex; justify-content: space-between; }
nav.pager a { text-decoration: none; }
""".strip()

GUIDE_PAGE = 130
GUIDE_TITLE = "Руководство пользователя"


def read_entries():
    pattern = re.compile(r'^\s*\{(\d), u"(.*)"\}, // (\d+)$')
    entries = []
    for line in TABLE.read_text(encoding="utf-8").splitlines():
        m = pattern.match(line)
        if m:
            level, caption, index = int(m.group(1)), m.group(2), int(m.group(3))
            assert index == len(entries), f"entry {index} out of order"
            entries.append({"level": level, "caption": caption.replace('\\"', '"')})
    assert len(entries) == 168, f"{len(entries)} entries read"
    stack = []
    for i, e in enumerate(entries):
        del stack[e["level"]:]
        e["parents"] = list(stack)
        e["children"] = []
        if stack:
            entries[stack[-1]]["children"].append(i)
        stack.append(i)
    return entries


def page_number(index):
    return index + 1 if index <= 125 else index + 10


def link(page, text):
    return f'<a href="{page}">{html.escape(text, quote=False)}</a>'


def document(title, crumbs, body):
    return (
        "<!DOCTYPE html>\n"
        '<html lang="ru">\n<head>\n<meta charset="utf-8">\n'
        f"<title>{html.escape(title, quote=False)}</title>\n"
        f"<style>\n{STYLE}\n</style>\n</head>\n<body>\n"
        + (f'<nav class="crumbs">{crumbs}</nav>\n' if crumbs else "")
        + f"<h1>{html.escape(title, quote=False)}</h1>\n"
        f"{body}\n</body>\n</html>\n"
    )


def body_of(page):
    path = BODIES / f"{page}.html"
    if not path.exists():
        sys.exit(f"missing body fragment {path}")
    return path.read_text(encoding="utf-8").strip()


def main():
    entries = read_entries()
    OUT.mkdir(exist_ok=True)
    home = link(1, "Титульная страница")
    for i, e in enumerate(entries):
        page = page_number(i)
        crumbs = "" if i == 0 else " › ".join([home] + [link(page_number(p), entries[p]["caption"]) for p in e["parents"]])
        parts = [body_of(page)]
        if e["children"]:
            items = "\n".join(f"<li>{link(page_number(c), entries[c]['caption'])}</li>" for c in e["children"])
            parts.append(f'<h2>Содержание раздела</h2>\n<ol class="contents">\n{items}\n</ol>')
        prev_link = f"← {link(page_number(i - 1), entries[i - 1]['caption'])}" if i > 0 else "<span></span>"
        next_link = f"{link(page_number(i + 1), entries[i + 1]['caption'])} →" if i + 1 < len(entries) else "<span></span>"
        parts.append(f'<nav class="pager"><span>{prev_link}</span><span>{next_link}</span></nav>')
        (OUT / str(page)).write_text(document(e["caption"], crumbs, "\n".join(parts)), encoding="utf-8")
    # The guide window loads its page once; a link away from it would leave F1 showing another page.
    guide = body_of(GUIDE_PAGE)
    (OUT / str(GUIDE_PAGE)).write_text(document(GUIDE_TITLE, "", guide), encoding="utf-8")
    print(f"{len(entries)} pages and the user guide written to {OUT}")


if __name__ == "__main__":
    main()
