"""The workbook written beside the export, and the comparison workbook of
several countings, opened in two real spreadsheets:
LibreOffice Calc, headless with a French interface, loads it recomputing
every formula (the test profile asks Calc to recompute on every load) and
saves what it computed; Gnumeric's ssconvert does the same with --recalc.
Each computed value must equal the value the program stored with its
formula, and no cell may hold an error.

To be sure they computed rather than kept the stored values, they are given
a copy of each workbook in which every stored value is wrong.

Usage: classeur_calc.py PROGRAM
Exits 77 (skipped) when LibreOffice, Gnumeric or openpyxl is absent, unless
CI=true.
"""

import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

ICI = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(ICI, "..", "e2e"))
sys.path.insert(0, ICI)
import classeur  # noqa: E402
import import_calc  # noqa: E402  (a French profile for Calc)
import modele  # noqa: E402

PROGRAMME = None
SOFFICE = shutil.which("soffice") or shutil.which("libreoffice")
SSCONVERT = shutil.which("ssconvert")

SESSIONS = {
    "exemple": modele.EXEMPLE,
    "aucun": [],
    "au_dela": [(13, 1, 1), (2, 0, 0), (40, 5, 5), (2, 0, 3), (40, 2, 0),
                (13, 7, 0)],
    "sans_cellules": [(4, 0, 0), (4, 0, 0), (20, 0, 0)],
    "cent": [(n % 14 + 1, (n * 37) % 11 if n % 5 else 0, (n * 13) % 7)
             for n in range(1, 101)],
}

# Comparison workbooks: {name: the sessions compared}. Three countings,
# one with a stage the others lack, one with stages above 12, one with a
# stage whose eggs have no cells; and twenty countings of 100 eggs.
VINGT = {"lot%02d" % g: [((g * 7 + k * 5) % 14 + 1,
                          (g + k * 37) % 11 if (k + g) % 5 else 0,
                          (g * 3 + k * 13) % 7) for k in range(1, 101)]
         for g in range(1, 21)}
# A counting whose name holds an apostrophe, as French names do: its sheet
# is named "lot d_essai", which every spreadsheet reads in a reference.
AUTRES = {"lot d'essai": [(1, 2, 3), (1, 0, 4), (3, 5, 0), (3, 1, 1)]}
COMPARAISONS = {"comparaison": ["exemple", "au_dela", "sans_cellules"],
                "vingt": sorted(VINGT),
                "apostrophe": ["exemple", "lot d'essai"]}

# A formula's stored value, <f>...</f><v>...</v> (an array formula's <f>
# has attributes), in a sheet's XML.
VALEUR = re.compile(rb"(<f[^>]*>[^<]*</f><v>)[^<]*(</v>)")


def fausser(source, cible):
    """Copies the workbook with every formula's stored value made wrong."""
    with zipfile.ZipFile(source) as z, zipfile.ZipFile(cible, "w") as w:
        for info in z.infolist():
            octets = z.read(info)
            if info.filename.startswith("xl/worksheets/sheet"):
                octets, n = VALEUR.subn(rb"\g<1>987654\g<2>", octets)
                assert n > 0 or b"<f>" not in octets, info.filename
            w.writestr(info, octets)


class Classeur(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dossier = tempfile.mkdtemp(prefix="comptage-classeur-")
        profil = import_calc.profil(cls.dossier)
        import_calc.ecrire_sessions(PROGRAMME, cls.dossier, SESSIONS)
        for nom, oeufs in list(VINGT.items()) + list(AUTRES.items()):
            with open(os.path.join(cls.dossier, nom + ".csv"), "wb") as f:
                f.write(modele.octets_fichier(oeufs))
        for nom, comptages in COMPARAISONS.items():
            proc = subprocess.run(
                [PROGRAMME] + [c + ".csv" for c in comptages],
                input=nom.encode() + b"\n", cwd=cls.dossier,
                stdout=subprocess.DEVNULL, timeout=60)
            assert proc.returncode == 0, nom
        faux = []
        for nom in list(SESSIONS) + list(COMPARAISONS):
            fausser(os.path.join(cls.dossier, nom + ".xlsx"),
                    os.path.join(cls.dossier, nom + "-faux.xlsx"))
            faux.append(nom + "-faux.xlsx")
        cls.sortie = os.path.join(cls.dossier, "calc")
        subprocess.run([SOFFICE, profil,
                        "--headless", "--convert-to", "xlsx", "--outdir",
                        cls.sortie] + faux, cwd=cls.dossier,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=300)
        cls.gnumeric = os.path.join(cls.dossier, "gnumeric")
        os.mkdir(cls.gnumeric)
        for nom in faux:
            subprocess.run([SSCONVERT, "--recalc", nom,
                            os.path.join(cls.gnumeric, nom)],
                           cwd=cls.dossier, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=120)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dossier, ignore_errors=True)

    def test_calc_computes_every_stored_value(self):
        self.verifier(self.sortie, "Calc")

    def test_gnumeric_computes_every_stored_value(self):
        self.verifier(self.gnumeric, "Gnumeric")

    def verifier(self, sortie, tableur):
        for nom, oeufs in list(SESSIONS.items()) + [
                (c, True) for c in COMPARAISONS]:
            with self.subTest(session=nom, tableur=tableur):
                ecrit, _ = classeur.cellules(
                    os.path.join(self.dossier, nom + ".xlsx"))
                chemin = os.path.join(sortie, nom + "-faux.xlsx")
                # soffice exits 0 even when it could not load a file.
                self.assertTrue(os.path.exists(chemin),
                                tableur + " left " + nom)
                calcule, _ = classeur.cellules(chemin)
                formules = 0
                for feuille, cellules in ecrit.items():
                    for cle, (contenu, valeur) in cellules.items():
                        if not (isinstance(contenu, str) and
                                contenu.startswith("=")):
                            continue
                        formules += 1
                        lu = calcule[feuille].get(cle, (None, None))[1]
                        self.assertTrue(classeur.egal(valeur, lu) or (
                            isinstance(lu, float) and math.isclose(
                                valeur, lu, rel_tol=1e-12)),
                            (feuille, cle, contenu, valeur, lu))
                    for cle, (_, lu) in calcule[feuille].items():
                        self.assertFalse(
                            isinstance(lu, str) and
                            lu.startswith(("#", "Err:")), (feuille, cle, lu))
                self.assertGreater(formules, 0 if oeufs else -1)


if __name__ == "__main__":
    PROGRAMME = os.path.abspath(sys.argv[1])
    manque = []
    if SOFFICE is None:
        manque.append("LibreOffice Calc (soffice)")
    if SSCONVERT is None:
        manque.append("Gnumeric (ssconvert)")
    if not classeur.disponible():
        manque.append("openpyxl (Debian: python3-openpyxl)")
    if manque:
        if os.environ.get("CI") == "true":
            sys.exit("classeur_calc: missing " + ", ".join(manque))
        print("classeur_calc: skipped, missing " + ", ".join(manque))
        sys.exit(77)
    unittest.main(argv=sys.argv[:1] + sys.argv[2:], verbosity=2)
