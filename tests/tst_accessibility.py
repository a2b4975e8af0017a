#!/usr/bin/python3
"""The program as a screen reader meets it: the real executable on the test command's display, its
windows read over the desktop's accessibility bus (AT-SPI) from this separate process and driven
with X key and mouse events (xdotool).

Arguments: the program file and the source folder (for the sample content and the program's own
tables of captions and topics). Needs DISPLAY and a D-Bus session (scripts/test.sh starts both);
the accessibility bus is at-spi2-core's launcher, activated through the session bus, and switched
on as a desktop does when a screen reader runs: the org.a11y.Status property IsEnabled.
"""

import html
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402
import pyatspi  # noqa: E402

PROGRAM, SOURCE = sys.argv[1], sys.argv[2]
SAMPLE = os.path.join(SOURCE, "htdoc")
TIMEOUT = 30  # seconds for anything to appear: the machine may be loaded

MAIN_TITLE = 'Электронное пособие "Велорис"'
MENU_BAR = ["Файл", "Вид", "Мелодия", "Мультимедиа", "Справка"]
MELODIES = ["Аврелин", "Борсель", "Вестрамов", "Гильмарно", "Дорфенский"]

# A test file of our own: the sample's questions carry no access keys. "&" marks the key of an
# answer, "&&" shows one ampersand.
TEST_TITLE = "Проверка доступности"
QUESTIONS = [
    ("Какой документ учредил ООН && её органы?",
     [("&Устав ООН", 1), ("&Пакт о правах", 0), ("Конвенция", 0), ("Декларация", 0)]),
    ("Где заседает Международный суд ООН?",
     [("Гаага", 1), ("Женева", 0), ("Нью-Йорк", 0), ("Вена", 0)]),
]


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(probe, what, timeout=TIMEOUT):
    """Polls probe() until it gives something true; objects may come and go meanwhile."""
    deadline = time.monotonic() + timeout
    last = None
    while time.monotonic() < deadline:
        try:
            result = probe()
            if result:
                return result
        except (GLib.Error, RuntimeError, LookupError) as error:
            last = error
        time.sleep(0.2)
    raise Failure("timed out waiting for %s%s" % (what, " (%s)" % last if last else ""))


# --- the program's own data ------------------------------------------------------------------

def source_strings(path, pattern):
    with open(os.path.join(SOURCE, path), encoding="utf-8") as f:
        return re.findall(pattern, f.read())


def table_of_contents():
    """(level, caption) of every entry, in the order of their absolute indexes."""
    entries = source_strings("content/tableofcontents.cpp", r'\{(\d), u"((?:[^"\\]|\\.)*)"\}')
    return [(int(level), caption.replace('\\"', '"')) for level, caption in entries]


def root_captions():
    return [caption for level, caption in table_of_contents() if level == 0]


def captions_with_group_open(group):
    """The entries a tree shows with only the group-th root entry (from 0) opened."""
    shown = []
    root = -1
    for level, caption in table_of_contents():
        root += level == 0
        if level == 0 or (level == 1 and root == group):
            shown.append(caption)
    return shown


def topics():
    return [t.replace('\\"', '"') for t in source_strings("presentations/topics.cpp", r'u"((?:[^"\\]|\\.)*)"_s')]


def page_title(name):
    with open(os.path.join(SAMPLE, name), encoding="utf-8") as f:
        return html.unescape(re.search(r"<title>(.*?)</title>", f.read(), re.S).group(1).strip())


def without_mnemonic(text):
    return re.sub(r"&(.)", r"\1", text)


# --- the accessibility bus ---------------------------------------------------------------------

class AccessibilityBus:
    """Starts the bus through the session bus, as the first accessible program of a session
    would, and switches accessibility on for the programs started afterwards."""

    def __init__(self):
        self.session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        self.call("org.a11y.Bus", "GetAddress", None)
        self.was_enabled = self.status("IsEnabled")
        self.set_status("IsEnabled", True)

    def call(self, interface, method, args):
        return self.session.call_sync("org.a11y.Bus", "/org/a11y/bus", interface, method, args, None,
                                      Gio.DBusCallFlags.NONE, 10000, None)

    def status(self, name):
        return self.call("org.freedesktop.DBus.Properties", "Get",
                         GLib.Variant("(ss)", ("org.a11y.Status", name))).unpack()[0]

    def set_status(self, name, value):
        self.call("org.freedesktop.DBus.Properties", "Set",
                  GLib.Variant("(ssv)", ("org.a11y.Status", name, GLib.Variant("b", value))))

    def restore(self):
        self.set_status("IsEnabled", self.was_enabled)


# --- reading the tree --------------------------------------------------------------------------

def children(acc):
    return [c for c in (acc.getChildAtIndex(i) for i in range(acc.childCount)) if c is not None]


def descendants(acc, into_pages=False):
    """Every object under acc, breadth first; a page's own content only when asked for."""
    queue = children(acc)
    while queue:
        node = queue.pop(0)
        yield node
        if into_pages or node.getRole() != pyatspi.ROLE_DOCUMENT_WEB:
            queue.extend(children(node))


def find(acc, role, name=None, into_pages=False):
    for node in descendants(acc, into_pages):
        if node.getRole() == role and (name is None or node.name == name):
            return node
    return None


def find_named(acc, name):
    return next((node for node in descendants(acc) if node.name == name), None)


def find_all(acc, role):
    return [node for node in descendants(acc) if node.getRole() == role]


def has(acc, state):
    return acc.getState().contains(state)


def key_binding(acc):
    action = acc.queryAction()
    return action.getKeyBinding(0) if action.nActions else ""


def relation_targets(acc, relation_type):
    for relation in acc.getRelationSet():
        if relation.getRelationType() == relation_type:
            return [relation.getTarget(i) for i in range(relation.getNTargets())]
    return []


# --- the program -------------------------------------------------------------------------------

class Program:
    def __init__(self, folder):
        env = dict(os.environ)
        env.setdefault("QTWEBENGINE_DISABLE_SANDBOX", "1")  # the tests run as root
        self.process = subprocess.Popen([PROGRAM], cwd=folder, env=env)
        self.app = wait_for(self.find_application, "the program on the accessibility bus")
        # Read every name and state afresh: nothing here listens to the program's change events.
        self.app.set_cache_mask(Atspi.Cache.NONE)

    def find_application(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in children(desktop):
            if app.name == "veloris" and app.get_process_id() == self.process.pid:
                return app
        return None

    def window(self, role, name):
        for window in children(self.app):
            if window.getRole() == role and window.name == name and has(window, pyatspi.STATE_SHOWING):
                return window
        return None

    def wait_window(self, role, name):
        return wait_for(lambda: self.window(role, name), "the window \"%s\"" % name)

    def wait_gone(self, role, name):
        wait_for(lambda: self.window(role, name) is None, "the window \"%s\" to close" % name)

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], check=True, timeout=30, stdout=subprocess.PIPE)

    def focus(self, title):
        """Gives the X window of that title the keyboard focus, as a click on it would."""
        found = wait_for(lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid), "--name", "^%s$" % re.escape(title)],
            stdout=subprocess.PIPE, text=True).stdout.split(), "the X window \"%s\"" % title)
        self.xdotool("windowfocus", "--sync", found[0])
        time.sleep(0.3)

    def key(self, keys):
        self.xdotool("key", keys)

    def click(self, acc):
        """A left click in the middle of the object, where the screen shows it."""
        wait_for(lambda: has(acc, pyatspi.STATE_SHOWING), "\"%s\" to show" % acc.name)
        x, y, width, height = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        self.xdotool("mousemove", "--sync", str(x + width // 2), str(y + height // 2))
        self.xdotool("click", "1")

    def choose(self, menu_bar, path):
        """Opens the menus along the path with the mouse and clicks its last item."""
        items = lambda: children(menu_bar)
        for name in path:
            item = wait_for(lambda: next((c for c in items() if c.name == name), None), "the menu item \"%s\"" % name)
            self.click(item)
            items = lambda item=item: menu_items(item)

    def end(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(10)


def menu_items(item):
    """The items of a menu item's submenu."""
    return children(children(item)[0])


# --- the checks --------------------------------------------------------------------------------

def check_main_window(program):
    frame = program.wait_window(pyatspi.ROLE_FRAME, MAIN_TITLE)

    bar = find(frame, pyatspi.ROLE_MENU_BAR)
    check(bar is not None and bar.name == "Главное меню", "the menu bar is not named \"Главное меню\"")
    top = children(bar)
    check([i.name for i in top] == MENU_BAR, "menu bar items: %s" % [i.name for i in top])
    check(all(i.getRole() == pyatspi.ROLE_MENU_ITEM for i in top), "a menu bar item is not a menu item")
    check(not has(top[1], pyatspi.STATE_SENSITIVE), "\"Вид\" is available before \"Войти\"")
    file_menu = menu_items(top[0])
    check([(i.getRole(), i.name) for i in file_menu]
          == [(pyatspi.ROLE_MENU_ITEM, "Тест"), (pyatspi.ROLE_SEPARATOR, ""), (pyatspi.ROLE_MENU_ITEM, "Выход")],
          "the \"Файл\" menu: %s" % [(i.getRoleName(), i.name) for i in file_menu])
    check(key_binding(file_menu[0]) == "Ctrl+T", "\"Тест\" does not tell its shortcut: %r" % key_binding(file_menu[0]))
    tree_menu = menu_items(menu_items(top[1])[0])
    check([(i.name, has(i, pyatspi.STATE_CHECKED)) for i in tree_menu] == [("Спрятать", False), ("Показать", True)],
          "the \"Дерево\" menu's marks")
    music = menu_items(top[2])
    check([i.name for i in music] == ["Отключить", "Выбрать"], "the \"Мелодия\" menu: %s" % [i.name for i in music])
    check(not has(music[0], pyatspi.STATE_CHECKED), "\"Отключить\" is checked at start")
    melodies = menu_items(music[1])
    check([(i.name, has(i, pyatspi.STATE_CHECKED)) for i in melodies]
          == [(name, name == "Аврелин") for name in MELODIES],
          "melodies and their marks: %s" % [(i.name, has(i, pyatspi.STATE_CHECKED)) for i in melodies])
    check([i.name for i in menu_items(top[3])] == ["Открыть..."], "the \"Мультимедиа\" menu")
    help_menu = menu_items(top[4])
    check([i.name for i in help_menu] == ["Руководство пользователя", "", "Заказчик", "Разработчик"],
          "the \"Справка\" menu: %s" % [i.name for i in help_menu])
    check([key_binding(help_menu[i]) for i in (0, 2, 3)] == ["F1", "Ctrl+Z", "Ctrl+R"],
          "the \"Справка\" menu's shortcuts")
    print("PASS main window, menu bar, menu items and their marks")

    picture = find(frame, pyatspi.ROLE_IMAGE)
    check(picture is not None and picture.name == "Заставка пособия «Велорис»",
          "the splash picture is not an image named as the splash")
    check(picture.description == 'Начните работу с пособием нажав на кнопку "Войти"',
          "the splash picture does not tell to press \"Войти\"")
    check(find(frame, pyatspi.ROLE_PUSH_BUTTON, "Войти") is not None, "no button \"Войти\"")

    tree = find(frame, pyatspi.ROLE_TREE) or find(frame, pyatspi.ROLE_TREE_TABLE)
    check(tree is not None and tree.name == "Содержание", "the table of contents is not a tree named \"Содержание\"")
    headers = [c for c in children(tree) if c.getRole() == pyatspi.ROLE_TABLE_COLUMN_HEADER]
    check([h.name for h in headers] == ["Содержание"], "the tree's column: %s" % [h.name for h in headers])
    entries = [c for c in children(tree) if c.getRole() != pyatspi.ROLE_TABLE_COLUMN_HEADER]
    check([e.name for e in entries] == root_captions(),
          "the tree's entries are not the %d root captions: %s" % (len(root_captions()), [e.name for e in entries]))
    check(has(entries[0], pyatspi.STATE_SELECTED), "the first entry is not the current one")
    print("PASS splash picture and the tree's %d entries" % len(entries))

    view = wait_for(lambda: find_named(frame, "Страница"), "the page view named \"Страница\"")
    title = page_title("1")
    document = wait_for(lambda: find(view, pyatspi.ROLE_DOCUMENT_WEB, title), "the document titled \"%s\"" % title)
    heading = wait_for(lambda: find(document, pyatspi.ROLE_HEADING, into_pages=True), "a heading in the page")
    check(heading.name, "the page's heading has no text")
    print("PASS page view \"%s\" shows the document \"%s\" with its text" % (view.name, document.name))
    return frame, bar, tree, view


def check_keys_and_marks(program, frame, bar, tree, view):
    entries = lambda: [c for c in children(tree) if c.getRole() != pyatspi.ROLE_TABLE_COLUMN_HEADER]
    # The down arrow in the tree, still out of sight, makes the next entry current and loads its page.
    program.focus(MAIN_TITLE)
    program.key("Down")
    second = entries()[1]
    moved_to = second.name
    wait_for(lambda: has(second, pyatspi.STATE_SELECTED), "the second entry to become current")
    title = page_title("2")
    wait_for(lambda: find(view, pyatspi.ROLE_DOCUMENT_WEB, title), "the document titled \"%s\"" % title)
    # The next is a group: it tells that it can open, and the right arrow opens it.
    program.key("Down")
    group = entries()[2]
    name = group.name
    wait_for(lambda: has(group, pyatspi.STATE_SELECTED), "the group \"%s\" to become current" % name)
    check(has(group, pyatspi.STATE_EXPANDABLE) and not has(group, pyatspi.STATE_EXPANDED),
          "\"%s\" does not read as a closed group" % name)
    program.key("Right")
    # Opening a group makes the tree's entries anew.
    wait_for(lambda: has(entries()[2], pyatspi.STATE_EXPANDED), "\"%s\" to read as open" % name)
    expected = captions_with_group_open(2)
    wait_for(lambda: [e.name for e in entries()] == expected, "the tree to list the group's %d entries" % (len(expected) - len(root_captions())))
    program.click(find(frame, pyatspi.ROLE_PUSH_BUTTON, "Войти"))
    wait_for(lambda: has(children(bar)[1], pyatspi.STATE_SENSITIVE), "\"Вид\" to become available")
    print("PASS the arrows move to \"%s\" and open \"%s\"; \"Войти\" makes \"Вид\" available"
          % (moved_to, name))

    mute = lambda: menu_items(children(bar)[2])[0]
    choose = lambda: menu_items(children(bar)[2])[1]
    for marked in (True, False):
        program.choose(bar, ["Мелодия", "Отключить"])
        wait_for(lambda: has(mute(), pyatspi.STATE_CHECKED) == marked, "\"Отключить\" checked: %s" % marked)
        check(has(choose(), pyatspi.STATE_SENSITIVE) != marked, "\"Выбрать\" does not follow \"Отключить\"")
    print("PASS \"Отключить\" shows its mark on and off; \"Выбрать\" follows it")


def check_test_window(program):
    program.focus(MAIN_TITLE)
    program.key("ctrl+t")
    window = program.wait_window(pyatspi.ROLE_DIALOG, "Тест")
    label = find(window, pyatspi.ROLE_LABEL)
    answers = find_all(window, pyatspi.ROLE_RADIO_BUTTON)
    button = find(window, pyatspi.ROLE_PUSH_BUTTON)
    for number, (question, choices) in enumerate(QUESTIONS):
        shown_question = question.replace("&&", "&")
        wait_for(lambda: label.name == shown_question, "the question \"%s\" (label reads %r)" % (shown_question, label.name))
        check([a.name for a in answers] == [without_mnemonic(text) for text, _ in choices],
              "answers: %s" % [a.name for a in answers])
        check(not any(has(a, pyatspi.STATE_CHECKED) for a in answers), "an answer is chosen before the student chose")
        for answer, (text, _) in zip(answers, choices):
            expected = "Alt+" + text[text.index("&") + 1] if "&" in text else ""
            check(key_binding(answer) == expected, "the key of \"%s\" reads %r" % (answer.name, key_binding(answer)))
        check(button.name == "Далее" and not has(button, pyatspi.STATE_SENSITIVE), "\"Далее\" is not there, disabled")
        program.click(answers[2])
        wait_for(lambda: has(answers[2], pyatspi.STATE_CHECKED), "the third answer to be chosen")
        check(has(button, pyatspi.STATE_SENSITIVE), "\"Далее\" stays disabled after a choice")
        print("PASS question %d: label, four answers with their keys, \"Далее\" enabled by a choice" % (number + 1))
        program.click(button)

    wait_for(lambda: label.name.startswith("Тестирование завершено."), "the result (label reads %r)" % label.name)
    check(button.name == "Завершить", "the button reads \"%s\" at the end" % button.name)
    check(not any(has(a, pyatspi.STATE_SHOWING) for a in answers), "answers still shown with the result")
    program.click(button)
    program.wait_gone(pyatspi.ROLE_DIALOG, "Тест")
    program.wait_window(pyatspi.ROLE_FRAME, TEST_TITLE)
    print("PASS the result, \"Завершить\", and the main window back titled \"%s\"" % TEST_TITLE)


def check_presentations(program, bar):
    program.choose(bar, ["Мультимедиа", "Открыть..."])
    window = program.wait_window(pyatspi.ROLE_DIALOG, "Мультимедиа призентации")
    combo = find(window, pyatspi.ROLE_COMBO_BOX)
    check(combo is not None and combo.name == "Выбрать....", "the list of topics does not read \"Выбрать....\"")
    labels = [t.name for t in relation_targets(combo, pyatspi.RELATION_LABELLED_BY)]
    check(labels == ["Призентации: "], "the list of topics is labelled by %s" % labels)
    check(combo.description == "Список тем презентаций", "the list's description: %r" % combo.description)
    listing = find(combo, pyatspi.ROLE_LIST)
    items = [i.name for i in children(listing)]
    check(items == topics() and len(items) == 31, "the list holds %d topics: %s" % (len(items), items[:3]))
    check([b.name for b in find_all(window, pyatspi.ROLE_PUSH_BUTTON)] == ["Просмотр", "Ок"], "the window's buttons")
    print("PASS presentations window: the list of %d topics labelled \"Призентации: \", its buttons" % len(items))
    program.click(find(window, pyatspi.ROLE_PUSH_BUTTON, "Ок"))
    program.wait_gone(pyatspi.ROLE_DIALOG, "Мультимедиа призентации")


def check_guide(program):
    program.focus(TEST_TITLE)
    program.key("F1")
    window = program.wait_window(pyatspi.ROLE_DIALOG, "Руководство пользователя")
    view = wait_for(lambda: find_named(window, "Страница руководства"), "the guide's view")
    title = page_title("130")
    wait_for(lambda: find(view, pyatspi.ROLE_DOCUMENT_WEB, title), "the guide's document titled \"%s\"" % title)
    print("PASS user guide window: view \"%s\" shows the document \"%s\"" % (view.name, title))
    program.click(find(window, pyatspi.ROLE_PUSH_BUTTON, "Ок"))
    program.wait_gone(pyatspi.ROLE_DIALOG, "Руководство пользователя")


def check_credits(program, keys, title, photo, some_label, rules):
    program.focus(TEST_TITLE)
    program.key(keys)
    window = program.wait_window(pyatspi.ROLE_DIALOG, title)
    images = [i.name for i in find_all(window, pyatspi.ROLE_IMAGE)]
    check(images == [photo], "pictures of \"%s\": %s" % (title, images))
    labels = [label.name for label in find_all(window, pyatspi.ROLE_LABEL)]
    check(some_label in labels, "\"%s\" lacks the label \"%s\": %s" % (title, some_label, labels))
    check(labels.count("Черта") == rules and not any("___" in name for name in labels),
          "the rules of \"%s\" read %s" % (title, labels))
    check(all(labels), "a label of \"%s\" has no name" % title)
    print("PASS credits window \"%s\": photograph, %d labels, rules named" % (title, len(labels)))
    program.click(find(window, pyatspi.ROLE_PUSH_BUTTON, "Ок"))
    program.wait_gone(pyatspi.ROLE_DIALOG, title)


def make_content(folder):
    """A copy of the sample content (the program serves no page through a link that leads out
    of its folder), with the test file above in place of the sample's. Slide shows are looked
    up beside the program file, not here."""
    htdoc = os.path.join(folder, "htdoc")
    os.mkdir(htdoc)
    for name in os.listdir(SAMPLE):
        if name != "128" and not name.endswith(".pps"):
            shutil.copy(os.path.join(SAMPLE, name), htdoc)
    lines = [TEST_TITLE]
    for question, choices in QUESTIONS:
        lines.append(question)
        for text, score in choices:
            lines += [text, str(score)]
    with open(os.path.join(htdoc, "128"), "wb") as f:
        f.write("\r\n".join(lines).encode("cp1251") + b"\r\n")


def main():
    for name in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS"):
        if not os.environ.get(name):
            print("FAIL: %s is not set; run through scripts/test.sh" % name)
            return 1
    bus = AccessibilityBus()
    program = None
    try:
        with tempfile.TemporaryDirectory() as folder:
            make_content(folder)
            program = Program(folder)
            frame, bar, tree, view = check_main_window(program)
            check_keys_and_marks(program, frame, bar, tree, view)
            check_test_window(program)
            check_presentations(program, bar)
            check_guide(program)
            check_credits(program, "ctrl+z", "Заказчик", "Фотография заказчика", "ББК 67.91  я73", 4)
            check_credits(program, "ctrl+r", "Разработчик", "Фотография разработчика", "специальности ВТ и ПО", 3)
            # "Выход" by its shortcut ends the program at once.
            program.focus(TEST_TITLE)
            program.key("alt+F4")
            # The program may end before xdotool lets the keys go; a held Alt+F4 would end the
            # next program that takes the focus.
            program.xdotool("keyup", "alt+F4")
            check(program.process.wait(TIMEOUT) == 0, "the program did not end with exit code 0")
            print("PASS Alt+F4 ends the program with exit code 0")
    except Failure as failure:
        print("FAIL", failure)
        return 1
    finally:
        if program:
            program.end()
        bus.restore()
    return 0


if __name__ == "__main__":
    sys.exit(main())
