"""How the export is opened in LibreOffice Calc, said once: the boxes of the
"Import de texte" dialog that the operator's guide (docs/guide.md) tells to
tick, and the same choice as the option string of Calc's CSV filter, which
the spreadsheet test passes to a headless Calc. tools/make-pictures ticks
these boxes in the real dialog. Also the French profile that every Calc of
the tests and of tools/make-pictures starts with, and the sessions the
spreadsheet tests type."""

import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "e2e"))
import modele  # noqa: E402

# Every box of the dialog that matters, and whether the guide ticks it.
CASES = {
    "Tabulation": True,
    "Virgule": False,
    "Point-virgule": False,
    "Espace": False,
    "Évaluer les formules": True,
}

# Calc's CSV filter options, token by token, for the boxes above.
_SEPARATEURS = {"Tabulation": "9", "Virgule": "44", "Point-virgule": "59",
                "Espace": "32"}


def filtre():
    """The --infilter argument of soffice for the guide's choice."""
    separateurs = "/".join(code for nom, code in _SEPARATEURS.items()
                           if CASES[nom])
    jetons = [
        separateurs,
        "34",      # text delimiter: "
        "76",      # character set: UTF-8 (the file is ASCII)
        "1",       # from line 1
        "",        # column types: standard
        "1036",    # language: French (France)
        "false",   # quoted field as text
        "false",   # detect special numbers
        "false", "false", "false", "-1",  # export-only tokens
        "true" if CASES["Évaluer les formules"] else "false",
    ]
    return "Text - txt - csv (StarCalc):" + ",".join(jetons)


def profil(dossier):
    """A new LibreOffice profile in `dossier`, French, recomputing every
    workbook it loads (tests/calc/registrymodifications.xcu); returns the
    -env: argument of soffice that selects it."""
    chemin = os.path.join(dossier, "profil")
    os.makedirs(os.path.join(chemin, "user"))
    shutil.copy(os.path.join(os.path.dirname(os.path.abspath(__file__)),
                             "registrymodifications.xcu"),
                os.path.join(chemin, "user"))
    return "-env:UserInstallation=file://" + chemin


def ecrire_sessions(programme, dossier, sessions):
    """Runs `programme` in `dossier` once per session {name: eggs}: each
    leaves name.csv and name.xlsx there."""
    for nom, oeufs in sessions.items():
        entree = modele.session(oeufs, nom + ".csv", len(oeufs) < 100)
        proc = subprocess.run([programme], input=entree, cwd=dossier,
                              stdout=subprocess.DEVNULL, timeout=60)
        assert proc.returncode == 0, nom
