#!/usr/bin/env python3
"""Builds the textbook's page files htdoc/1 … htdoc/126, htdoc/136 … htdoc/177 and the user guide
htdoc/130 from the body fragments in bodies/<page>.html.

Each page gets its entry's caption as title, a heading, the chain of sections above it, the list of
its sub-entries (for a group) and links to the previous and next entries of the table of contents.
The captions and the tree come from the program's own table, content/tableofcontents.cpp, and stay
there as they are; where a caption is not proper Russian (a missing letter, a doubled phrase, capitals,
" :") or does not name what its page holds, the page's heading, breadcrumbs and pager read the corrected form from HEADINGS, while the title
keeps the caption, so that the window and the tree agree.

Every text passes through typeset(), the house typography: no letter ё, «» for straight quotes and „…“
for quotes inside quotes, no space before a punctuation mark,
non-breaking spaces after "ст.", "п.", "№", "§", inside initials and "н. э.", before "г.", units and a dash,
after a single initial («Г. Кельзен», «Ф. де Витория»), between a surname and the initials after it at the
head of a list item («Броунли Я.», «Лукашук И. И.»), and inside "2 °C".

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
nav.crumbs { font: 12px/1.4 "DejaVu Sans", Arial, sans-serif; color: #595959; margin-bottom: 6px; }
nav.crumbs a { color: #44597a; text-decoration: none; }
h1 { font-size: 22px; line-height: 1.3; color: #1f3a5f; margin: 4px 0 10px;
     padding-bottom: 6px; border-bottom: 2px solid #c9b27c; }
h2 { font-size: 17px; color: #1f3a5f; margin: 18px 0 6px; }
h3 { font-size: 15px; color: #333; margin: 14px 0 4px; }
p.lead { font-style: italic; color: #444; }
p.emblem { text-align: center; margin: 8px 0; }
a { color: #2d5d9f; }
blockquote { margin: 10px 0 10px 12px; padding: 4px 12px; border-left: 3px solid #c9b27c; color: #444; }
table { border-collapse: collapse; margin: 8px 0; }
caption { caption-side: top; text-align: left; font-style: italic; color: #444; padding-bottom: 4px; }
caption.heard { position: absolute; width: 1px; height: 1px; overflow: hidden; clip: rect(0 0 0 0); }
th, td { border: 1px solid #cfc8b8; padding: 4px 8px; vertical-align: top; }
th { background: #efe9dc; }
th[scope="row"] { text-align: left; }
ol.contents li { margin: 2px 0; }
nav.pager { margin-top: 22px; padding-top: 8px; border-top: 1px solid #ddd;
            font: 13px/1.4 "DejaVu Sans", Arial, sans-serif; display: flex; justify-content: space-between; }
nav.pager a { text-decoration: none; }
""".strip()

GUIDE_PAGE = 130
GUIDE_TITLE = "Руководство пользователя"

# Headings in proper Russian for the entries whose caption is not; keyed by entry index.
HEADINGS = {
    0: "Электронное пособие «Велорис»",
    6: "Тема 4 Правовой статус международных организаций",
    21: "Конспект лекций Л. Д. Зелмаровой «Курс лекций»",
    28: "Лекция 6 Международно-правовая ответственность",
    33: "Лекция 1. Понятие международного права. Возникновение международного права",
    34: "Лекция 2. Источники МП. Определение нормы МП",
    35: "Лекция 3. Принципы МП",
    36: "Лекция 4. Субъекты МП",
    37: "Лекция 5. Территория. Определение понятия государственной территории, ее составные части",
    38: "Лекция 6. Население. Гражданство",
    39: "Лекция 7. Право международных договоров. Определение права международных договоров",
    40: "Лекция 8. Правопреемство государств",
    41: "Лекция 9. Дипломатическое и консульское право",
    42: "Лекция 10. Международные организации и право международных организаций",
    43: "Лекция 11. Международные конференции. Классификация международных конференций",
    44: "Лекция 12. Ответственность в МП",
    45: "Лекция 13. Мирное урегулирование международных споров",
    46: "Лекция 14. Международное гуманитарное право",
    47: "Лекция 15. Обеспечение международной безопасности",
    48: "Лекция 16. Вооруженные конфликты и международное право. Законы и обычаи войны как отрасль МП",
    49: "Лекция 17. Международная борьба с преступностью. Понятие международной борьбы с преступностью",
    50: "Лекция 18. Международно-правовое регулирование экономического сотрудничества. "
        "Понятие и субъекты международного экономического права",
    51: "Лекция 19. Международно-правовое регулирование научно-технического сотрудничества. "
        "Особенности международно-правового научно-технического сотрудничества",
    52: "Лекция 20. Международное морское право. Особенности международного морского права",
    53: "Лекция 21. Международное воздушное право",
    54: "Лекция 22. Международное космическое право",
    55: "Лекция 23. Международный режим Антарктики и Арктики",
    56: "Лекция 24. Международная охрана окружающей среды. "
        "Сущность сотрудничества государств по сохранению окружающей среды",
    59: "С. Т. Ружевский. «Международное право»: учебное пособие",
    60: "Глава 1. Международное право — особая правовая система",
    61: "Глава 2. История развития международного права",
    62: "Глава 3. Нормы международного права. Международные правоотношения",
    63: "Глава 4. Источники международного права",
    64: "Глава 5. Субъекты международного права",
    65: "Глава 6. Признание и правопреемство в международном праве",
    66: "Глава 7. Международное и внутригосударственное (национальное) право",
    67: "Глава 8. Территории в международном праве",
    68: "Глава 9. Мирные средства разрешения международных споров",
    69: "Глава 10. Ответственность и санкции в международном праве",
    70: "Глава 11. Право международных договоров",
    71: "Глава 12. Право международных организаций и конференций",
    72: "Глава 13. Содружество Независимых Государств",
    73: "Глава 14. Право внешних сношений",
    74: "Глава 15. Право международной безопасности",
    75: "Глава 16. Международное гуманитарное право",
    76: "Глава 17. Международное право в период вооруженных конфликтов",
    77: "Глава 18. Право международного сотрудничества в борьбе с преступностью",
    78: "Глава 19. Международное морское право",
    79: "Глава 20. Международное воздушное право",
    80: "Глава 21. Международное космическое право",
    81: "Глава 22. Международное атомное право",
    82: "Глава 23. Международное право охраны окружающей среды",
    83: "Глава 24. Международное экономическое право",
    84: "Глава 25. Международное сотрудничество по специальным вопросам",
    85: "А. Ф. Торенко. «Международное право»",
    86: "Глава I. Юридическая природа международного права",
    87: "Глава II. Этапы становления международного права",
    88: "Глава III. Международное правотворчество",
    89: "Глава IV. Система международного права",
    90: "Глава V. Норма международного права",
    91: "Глава VI. Международно-правовое регулирование",
    92: "Глава VII. Применение норм международного права",
    93: "Глава VIII. Сфера действия международного права",
    94: "Глава IX. Международное право и внутреннее право государств",
    95: "Глава X. Основные принципы международного права",
    96: "Глава XI. Международная правосубъектность государства",
    97: "Глава XII. Население государства",
    98: "Глава XIII. Территория государства",
    115: "Система международного права",
    116: "Право международных договоров",
    119: "Анализ проектов законов «О противодействии экстремистской деятельности»",
    121: "Второй факультативный протокол к Международному пакту о гражданских и политических правах, "
         "направленный на отмену смертной казни",
    129: "Минимальные стандартные правила Организации Объединенных Наций в отношении обращения "
         "с заключенными (Правила Нельсона Манделы)",
    137: "Руководящие принципы Организации Объединенных Наций для предупреждения преступности "
         "среди несовершеннолетних (Эр-Риядские руководящие принципы)",
    147: "Конвенция против пыток и других жестоких, бесчеловечных или унижающих достоинство видов "
         "обращения и наказания",
    149: "Конвенция о профессиональной реабилитации и занятости инвалидов",
    153: "Факультативный протокол к Международному пакту о гражданских и политических правах",
    164: "Рубежный контроль № 1 — коллоквиум",
    165: "Рубежный контроль № 2 — тестирование",
    166: "Экзаменационные вопросы",
}

NBSP = "&nbsp;"
# the particles of foreign names that stay with the initial before them
PARTICLES = "де|ван|фон|дер|ди|да|дю|ла|ле"
# a list item that opens with a surname and its initials, as a bibliography has it: «Броунли Я.»,
# «Лукашук И. И.»; the title after them stays apart
SURNAME_FIRST = re.compile(r"^([А-ЯЁ][а-яё]+(?:-[А-ЯЁ][а-яё]+)?)\s+([А-ЯЁ]\.)(?:\s?([А-ЯЁ]\.))?(?=\s)")
TYPOGRAPHY = [
    # no space before a punctuation mark
    (re.compile(r"(?<=\S)[ \t]+(?=[:;,.!?](?:\s|$))"), ""),
    # abbreviations that belong to the number or name after them
    (re.compile(r"(?<![\w.])([Сс]т|[Сс]тт|[Пп]|[Пп]п|[Пп]одп|[Чч]|[Гг]л|[Рр]азд|т|с)\.\s+(?=[\dIVXLC])"), r"\1." + NBSP),
    (re.compile(r"№\s*(?=\d)"), "№" + NBSP),
    (re.compile(r"§\s*(?=\d)"), "§" + NBSP),
    # years, centuries, eras
    (re.compile(r"(\d)\s+(гг?\.)"), r"\1" + NBSP + r"\2"),
    (re.compile(r"\b([IVXLC]+)\s+(вв?\.)"), r"\1" + NBSP + r"\2"),
    (re.compile(r"\bдо\s+н\.\s*э\."), "до" + NBSP + "н." + NBSP + "э."),
    (re.compile(r"\bн\.\s*э\."), "н." + NBSP + "э."),
    # initials: «С. Т. Ружевский», «Лукашук И. И.»
    (re.compile(r"\b([А-Я])\.\s?([А-Я])\.\s?(?=[А-Я][а-я])"), r"\1." + NBSP + r"\2." + NBSP),
    (re.compile(r"(?<=[А-Я][а-я])\s([А-Я])\.\s?([А-Я])\.(?!\w)"), NBSP + r"\1." + NBSP + r"\2."),
    # a single initial, with the particle of the name after it: «Г. Кельзен», «Т. ван Бовен»; not the
    # letter that names a party in an exercise («…не государство А. Является ли…»), nor an initial that
    # a surname before it already holds («Броунли&nbsp;Я. Международное право»)
    (re.compile(r"(?<![\w.;])(?<!государств[оае] )(?<!государству )([А-ЯЁ])\.\s+"
                r"(?:(" + PARTICLES + r")\s+)?(?=[А-ЯЁ][а-яё])"),
     lambda m: m.group(1) + "." + NBSP + (m.group(2) + NBSP if m.group(2) else "")),
    # numbers before their units
    (re.compile(r"(\d)\s*%"), r"\1" + NBSP + "%"),
    (re.compile(r"(\d)\s*°C"), r"\1" + NBSP + "°C"),
    (re.compile(r"(\d)\s+(?=(км|м|кг|миль|морских миль|тыс\.|млн|млрд|лет|дней|недель|месяцев)(?!\w))"), r"\1" + NBSP),
    # a dash never starts a line
    (re.compile(r" (?=—)"), NBSP),
]


def typeset(markup):
    """Applies the house typography to the text of an HTML fragment, leaving its tags alone."""
    parts = re.split(r"(<[^>]*>)", markup)
    depth = 0
    previous = " "
    for n, part in enumerate(parts):
        if n % 2:
            continue
        part = part.replace("ё", "е").replace("Ё", "Е")
        if n and parts[n - 1].startswith("<li"):
            part = SURNAME_FIRST.sub(lambda m: NBSP.join(g for g in m.groups() if g), part)
        for pattern, replacement in TYPOGRAPHY:
            part = pattern.sub(replacement, part)
        quoted = []
        for ch in part:
            if ch == '"':
                # a straight quote opens after a space or bracket and closes after a word
                ch = "«" if previous.isspace() or previous in "(«„—;" else "»"
            previous = ch
            if ch == "«":
                depth += 1
                ch = "„" if depth > 1 else ch
            elif ch == "»":
                ch = "“" if depth > 1 else ch
                depth = max(depth - 1, 0)
            quoted.append(ch)
        parts[n] = "".join(quoted)
    return "".join(parts)


def captioned_tables(markup):
    """A table without a caption of its own is named by the heading right above it; the caption is only
    heard, since the heading already shows the name."""
    return re.sub(r"(<h([23])>([^<]*)</h\2>\s*<table>)(?!\s*<caption)",
                  lambda m: f'{m.group(1)}\n<caption class="heard">{m.group(3)}</caption>', markup, flags=re.S)


def scoped_headers(markup):
    """Gives every table header its scope: a row of headers heads columns, a header beside data heads its row."""
    def row(match):
        cells = match.group(0)
        scope = "row" if "<td" in cells else "col"
        return cells.replace("<th>", f'<th scope="{scope}">')
    return re.sub(r"<tr>.*?</tr>", row, markup, flags=re.S)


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
    return f'<a href="{page}">{typeset(html.escape(text, quote=False))}</a>'


def document(title, heading, crumbs, body):
    return (
        "<!DOCTYPE html>\n"
        '<html lang="ru">\n<head>\n<meta charset="utf-8">\n'
        f"<title>{html.escape(title, quote=False)}</title>\n"
        f"<style>\n{STYLE}\n</style>\n</head>\n<body>\n"
        + (f'<nav class="crumbs" aria-label="Разделы над этой страницей">{crumbs}</nav>\n' if crumbs else "")
        + f"<h1>{typeset(html.escape(heading, quote=False))}</h1>\n"
        f"{body}\n</body>\n</html>\n"
    )


def body_of(page):
    path = BODIES / f"{page}.html"
    if not path.exists():
        sys.exit(f"missing body fragment {path}")
    return captioned_tables(scoped_headers(typeset(path.read_text(encoding="utf-8").strip())))


def main():
    entries = read_entries()
    for i, e in enumerate(entries):
        e["heading"] = HEADINGS.get(i, " ".join(e["caption"].split()))
    OUT.mkdir(exist_ok=True)
    home = link(1, "Титульная страница")
    for i, e in enumerate(entries):
        page = page_number(i)
        crumbs = "" if i == 0 else " › ".join([home] + [link(page_number(p), entries[p]["heading"]) for p in e["parents"]])
        parts = [body_of(page)]
        if e["children"]:
            items = "\n".join(f"<li>{link(page_number(c), entries[c]['heading'])}</li>" for c in e["children"])
            parts.append(f'<h2>Содержание раздела</h2>\n<ol class="contents">\n{items}\n</ol>')
        prev_link = f"← {link(page_number(i - 1), entries[i - 1]['heading'])}" if i > 0 else "<span></span>"
        next_link = f"{link(page_number(i + 1), entries[i + 1]['heading'])} →" if i + 1 < len(entries) else "<span></span>"
        parts.append(f'<nav class="pager" aria-label="Предыдущая и следующая страницы">'
                     f"<span>{prev_link}</span><span>{next_link}</span></nav>")
        (OUT / str(page)).write_text(document(e["caption"], e["heading"], crumbs, "\n".join(parts)), encoding="utf-8")
    guide = body_of(GUIDE_PAGE)
    # The guide opens in a window of its own: no breadcrumbs that would lead the reader away from it.
    (OUT / str(GUIDE_PAGE)).write_text(document(GUIDE_TITLE, GUIDE_TITLE, "", guide), encoding="utf-8")
    print(f"{len(entries)} pages and the user guide written to {OUT}")


if __name__ == "__main__":
    main()
