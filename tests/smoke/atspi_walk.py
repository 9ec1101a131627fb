"""Walks the editor's accessibility tree as a screen reader sees it over AT-SPI and checks what
it would announce for each list, text box, check box and option button: a list by the label
that names it and its entry ("Helmet:", "255-Nothing"), every other control by a name of its own.

Usage: atspi_walk.py  (the editor runs, with a state loaded, on the session's accessibility bus)
Prints one line per failure and a closing "N passed, N failed" line; exits 1 on a failure.
"""
import sys
import time

import pyatspi

# Each list: the label that names it, and the entry it shows with the test's state loaded.
LISTS = {
    "Face:": "0-Terra",
    "Skill #1:": "0-Fight",
    "Skill #2:": "3-Morph",
    "Skill #3:": "2-Magic",
    "Skill #4:": "255-Nothing",
    "L Hand:": "15-ThunderBlade",
    "R Hand:": "255-Nothing",
    "Helmet:": "255-Nothing",
    "Armor:": "138-Ninja Gear",
    "Relic 1:": "176-Goggles",
    "Relic 2:": "180-White Cape",
    "Locke Clothes:": "40-Soldier",
}


def editor():
    for _ in range(200):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == "tessaril-editor" and app.childCount > 0:
                return app
        time.sleep(0.1)
    return None


def controls(node):
    """Every list, text box, check box and option button below node."""
    try:
        role = node.getRole()
    except Exception:
        return
    if role in (pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_TEXT, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON):
        yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from controls(child)


def labels_of(node):
    """The names of the labels that name node (its labelled-by relation), frames left out."""
    names = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            for i in range(relation.getNTargets()):
                target = relation.getTarget(i)
                if target.getRole() == pyatspi.ROLE_LABEL:
                    names.append(target.name)
    return names


def main():
    app = editor()
    if app is None:
        print("FAIL: the editor did not appear on the accessibility bus")
        print("0 passed, 1 failed")
        return 1
    passed, failed = 0, 0

    def check(ok, what):
        nonlocal passed, failed
        if ok:
            passed += 1
        else:
            failed += 1
            print("FAIL: " + what)

    lists_seen = {}
    found = list(controls(app))
    for node in found:
        role = node.getRole()
        if role == pyatspi.ROLE_COMBO_BOX:
            named_by = labels_of(node)
            check(len(named_by) == 1, "a list shown as %r is named by the labels %r" % (node.name, named_by))
            for caption in named_by:
                lists_seen[caption] = node.name
        else:
            check(bool(node.name), "a %s has no name" % node.getRoleName())
    # The lists are announced with their caption and their entry.
    check(lists_seen == LISTS, "the lists read %r, not %r" % (lists_seen, LISTS))
    texts = sum(1 for node in found if node.getRole() == pyatspi.ROLE_TEXT)
    check(texts == 37, "%d text boxes found, not 37" % texts)
    print("%d passed, %d failed" % (passed, failed))
    return 0 if failed == 0 else 1


sys.exit(main())
