#!/usr/bin/env python3
"""Builds the sample slide shows htdoc/1.pps … htdoc/31.pps from slides.txt.

Each topic of the presentations list becomes one short slide show in the PowerPoint 97 slide-show
format: a title slide and the content slides that slides.txt gives for it. The slides are written as
flat OpenDocument presentations (.fodp) and converted by LibreOffice, run without a display:

    python3 tools/presentations/make_presentations.py   (from anywhere; writes into htdoc/)

Needs LibreOffice Impress (Debian: libreoffice-impress); only this tool needs it, not the program.
The topics are read from the program's own table, presentations/topics.cpp, so the file numbers
match the list the student picks from.
"""
import html
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parents[1]
TOPICS = ROOT / "presentations" / "topics.cpp"
SLIDES = HERE / "slides.txt"
OUT = ROOT / "htdoc"

# 4:3 page, in centimetres.
WIDTH, HEIGHT = 25.4, 19.05
DARK, GOLD, PAPER, INK = "#1f3a5f", "#c9b27c", "#fbfaf6", "#222222"
FONT = "DejaVu Sans"


def read_topics():
    topics = re.findall(r'^\s*u"(.*)"_s,$', TOPICS.read_text(encoding="utf-8"), re.M)
    assert len(topics) == 31, f"{len(topics)} topics read from {TOPICS}"
    return topics


def read_slides():
    """slides.txt: '# N' starts slide show N, '## Title' starts a slide, '- text' is a point."""
    shows, slide = {}, None
    for number, line in enumerate(SLIDES.read_text(encoding="utf-8").splitlines(), 1):
        line = line.strip()
        if not line:
            continue
        if line.startswith("## "):
            slide = {"title": line[3:].strip(), "points": []}
            shows[current].append(slide)
        elif line.startswith("# "):
            current = int(line[2:].split()[0])
            shows[current] = []
        elif line.startswith("- ") and slide is not None:
            slide["points"].append(line[2:].strip())
        else:
            sys.exit(f"{SLIDES}:{number}: cannot read {line!r}")
    return shows


def esc(text):
    return html.escape(text, quote=False)


def rect(style, x, y, w, h):
    return (f'<draw:rect draw:style-name="{style}" svg:x="{x}cm" svg:y="{y}cm" '
            f'svg:width="{w}cm" svg:height="{h}cm"/>')


def frame(style, x, y, w, h, content):
    return (f'<draw:frame draw:style-name="{style}" svg:x="{x}cm" svg:y="{y}cm" svg:width="{w}cm" '
            f'svg:height="{h}cm"><draw:text-box>{content}</draw:text-box></draw:frame>')


def title_slide(topic, number):
    return (
        f'<draw:page draw:name="Слайд 1" draw:master-page-name="Plain">'
        + rect("dark", 0, 0, WIDTH, HEIGHT)
        + rect("gold", 3, 11.2, WIDTH - 6, 0.12)
        + frame("free", 1.5, 2.2, WIDTH - 3, 1.4, f'<text:p text:style-name="kicker">Международное право</text:p>')
        + frame("free", 1.5, 4.6, WIDTH - 3, 6.2, f'<text:p text:style-name="title">{esc(topic)}</text:p>')
        + frame("free", 1.5, 12.2, WIDTH - 3, 2.6,
                f'<text:p text:style-name="subtitle">Слайд-шоу {number} из 31</text:p>'
                f'<text:p text:style-name="subtitle">Электронное пособие «Велорис»</text:p>')
        + "</draw:page>"
    )


def content_slide(topic, slide, index, count):
    points = "".join(f'<text:list-item><text:p text:style-name="point">{esc(p)}</text:p></text:list-item>'
                     for p in slide["points"])
    return (
        f'<draw:page draw:name="Слайд {index}" draw:master-page-name="Plain">'
        + rect("paper", 0, 0, WIDTH, HEIGHT)
        + rect("dark", 0, 0, WIDTH, 3.4)
        + rect("gold", 0, 3.4, WIDTH, 0.15)
        + frame("free", 1.2, 0.5, WIDTH - 2.4, 2.5, f'<text:p text:style-name="heading">{esc(slide["title"])}</text:p>')
        + frame("body", 1.6, 4.6, WIDTH - 3.2, 12.4, f'<text:list text:style-name="bullets">{points}</text:list>')
        + frame("free", 1.2, HEIGHT - 1.6, WIDTH - 2.4, 1.0,
                f'<text:p text:style-name="footer">{esc(topic)} · {index} / {count}</text:p>')
        + "</draw:page>"
    )


def document(pages):
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.presentation">
<office:styles>
 <text:list-style style:name="bullets">
  <text:list-level-style-bullet text:level="1" text:bullet-char="•" text:bullet-relative-size="100%">
   <style:list-level-properties text:space-before="0cm" text:min-label-width="0.8cm"/>
   <style:text-properties fo:color="{GOLD}" fo:font-family="{FONT}"/>
  </text:list-level-style-bullet>
 </text:list-style>
</office:styles>
<office:automatic-styles>
 <style:page-layout style:name="page"><style:page-layout-properties fo:margin-top="0cm" fo:margin-bottom="0cm"
  fo:margin-left="0cm" fo:margin-right="0cm" fo:page-width="{WIDTH}cm" fo:page-height="{HEIGHT}cm"
  style:print-orientation="landscape"/></style:page-layout>
 <style:style style:name="dark" style:family="graphic"><style:graphic-properties draw:stroke="none" draw:fill="solid" draw:fill-color="{DARK}"/></style:style>
 <style:style style:name="gold" style:family="graphic"><style:graphic-properties draw:stroke="none" draw:fill="solid" draw:fill-color="{GOLD}"/></style:style>
 <style:style style:name="paper" style:family="graphic"><style:graphic-properties draw:stroke="none" draw:fill="solid" draw:fill-color="{PAPER}"/></style:style>
 <style:style style:name="free" style:family="graphic"><style:graphic-properties draw:stroke="none" draw:fill="none"
  draw:textarea-vertical-align="middle" draw:auto-grow-height="false" fo:padding="0.1cm"/></style:style>
 <style:style style:name="body" style:family="graphic"><style:graphic-properties draw:stroke="none" draw:fill="none"
  draw:textarea-vertical-align="top" draw:auto-grow-height="false" fo:padding="0.1cm"/></style:style>
 <style:style style:name="kicker" style:family="paragraph"><style:paragraph-properties fo:text-align="center"/>
  <style:text-properties fo:font-family="{FONT}" fo:font-size="20pt" fo:color="{GOLD}" fo:letter-spacing="0.05cm"/></style:style>
 <style:style style:name="title" style:family="paragraph"><style:paragraph-properties fo:text-align="center"/>
  <style:text-properties fo:font-family="{FONT}" fo:font-size="36pt" fo:font-weight="bold" fo:color="#ffffff"/></style:style>
 <style:style style:name="subtitle" style:family="paragraph"><style:paragraph-properties fo:text-align="center"/>
  <style:text-properties fo:font-family="{FONT}" fo:font-size="18pt" fo:color="#dfe6ef"/></style:style>
 <style:style style:name="heading" style:family="paragraph"><style:paragraph-properties fo:text-align="start"/>
  <style:text-properties fo:font-family="{FONT}" fo:font-size="28pt" fo:font-weight="bold" fo:color="#ffffff"/></style:style>
 <style:style style:name="point" style:family="paragraph"><style:paragraph-properties fo:margin-bottom="0.35cm"/>
  <style:text-properties fo:font-family="{FONT}" fo:font-size="22pt" fo:color="{INK}"/></style:style>
 <style:style style:name="footer" style:family="paragraph"><style:paragraph-properties fo:text-align="end"/>
  <style:text-properties fo:font-family="{FONT}" fo:font-size="11pt" fo:color="#777777"/></style:style>
</office:automatic-styles>
<office:master-styles><style:master-page style:name="Plain" style:page-layout-name="page"/></office:master-styles>
<office:body><office:presentation>
{chr(10).join(pages)}
</office:presentation></office:body>
</office:document>
"""


def main():
    soffice = shutil.which("soffice")
    if not soffice:
        sys.exit("make_presentations: soffice is missing: apt-get install libreoffice-impress")
    topics = read_topics()
    shows = read_slides()
    missing = [n for n in range(1, 32) if len(shows.get(n, [])) < 2]
    if missing:
        sys.exit(f"make_presentations: slides.txt gives fewer than two slides for {missing}")
    with tempfile.TemporaryDirectory() as tmp:
        tmp = pathlib.Path(tmp)
        sources = []
        for number, topic in enumerate(topics, 1):
            slides = shows[number]
            count = len(slides) + 1
            pages = [title_slide(topic, number)]
            pages += [content_slide(topic, s, i, count) for i, s in enumerate(slides, 2)]
            source = tmp / f"{number}.fodp"
            source.write_text(document(pages), encoding="utf-8")
            sources.append(str(source))
        # A private profile, so that a LibreOffice the user has open is neither used nor disturbed.
        profile = (tmp / "profile").as_uri()
        subprocess.run([soffice, f"-env:UserInstallation={profile}", "--headless", "--convert-to", "pps",
                        "--outdir", str(OUT), *sources], check=True, stdout=subprocess.DEVNULL)
    for number in range(1, 32):
        if not (OUT / f"{number}.pps").is_file():
            sys.exit(f"make_presentations: {number}.pps was not written")
    print(f"31 slide shows written to {OUT}")


if __name__ == "__main__":
    main()
