"""The export opened in a real French-edition spreadsheet: LibreOffice Calc,
headless, with a French interface, imports files written by comptage,
evaluates every formula and saves the computed values; each value is checked
against figures computed here from the typed records.

Usage: calc_test.py PROGRAM
Exits 77 (skipped) when LibreOffice is absent, unless CI=true.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile
import xml.etree.ElementTree as ET

ICI = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(ICI, "..", "e2e"))
sys.path.insert(0, ICI)
import import_calc  # noqa: E402  (the guide's way to open the file)
import modele  # noqa: E402  (types a session the way an operator does)

PROGRAMME = None
SOFFICE = shutil.which("soffice") or shutil.which("libreoffice")

# Opened the way the operator's guide tells: tab-separated only, French,
# formulas evaluated.
FILTRE = import_calc.filtre()


NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}


def feuille(xlsx):
    """{(row, column letter): (kind, value, has formula)} of the first sheet."""
    with zipfile.ZipFile(xlsx) as z:
        partages = []
        if "xl/sharedStrings.xml" in z.namelist():
            racine = ET.fromstring(z.read("xl/sharedStrings.xml"))
            for si in racine.findall("m:si", NS):
                partages.append("".join(t.text or ""
                                        for t in si.iter("{%s}t" % NS["m"])))
        racine = ET.fromstring(z.read("xl/worksheets/sheet1.xml"))
    cellules = {}
    for c in racine.iter("{%s}c" % NS["m"]):
        col, ligne = re.match(r"([A-Z]+)(\d+)", c.get("r")).groups()
        v = c.find("m:v", NS)
        f = c.find("m:f", NS)
        texte = None if v is None else v.text
        genre = c.get("t", "n")
        if genre == "s":
            genre, texte = "str", partages[int(texte)]
        elif genre == "n" and texte is not None:
            texte = float(texte)
        cellules[(int(ligne), col)] = (genre, texte, f is not None)
    return cellules


SESSIONS = {
    "exemple": modele.EXEMPLE,
    "aucun": [],
    "un_oeuf": [(7, 3, 0)],
    "zeros": [(2, 0, 4), (2, 3, 0), (2, 0, 0), (12, 1, 1), (15, 9, 9),
              (12, 0, 5)],
    "cent": [(n % 14 + 1, (n * 37) % 11 if n % 5 else 0, (n * 13) % 7)
             for n in range(1, 101)],
}


class Tableur(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dossier = tempfile.mkdtemp(prefix="comptage-calc-")
        profil = import_calc.profil(cls.dossier)
        import_calc.ecrire_sessions(PROGRAMME, cls.dossier, SESSIONS)
        fichiers = [nom + ".csv" for nom in SESSIONS]
        sortie = os.path.join(cls.dossier, "xlsx")
        subprocess.run([SOFFICE, profil,
                        "--headless", "--infilter=" + FILTRE,
                        "--convert-to", "xlsx", "--outdir", sortie] + fichiers,
                       cwd=cls.dossier, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=300)
        cls.sortie = sortie

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dossier, ignore_errors=True)

    def ouvrir(self, nom):
        chemin = os.path.join(self.sortie, nom + ".xlsx")
        # soffice exits 0 even when it could not load a file.
        self.assertTrue(os.path.exists(chemin), "Calc did not convert " + nom)
        return feuille(chemin)

    def nombre(self, cellules, ligne, col):
        genre, valeur, formule = cellules[(ligne, col)]
        self.assertEqual("n", genre, (ligne, col, valeur))
        return valeur

    def verifier_formules(self, nom, cellules):
        """Every cell written as a formula was parsed and computed."""
        with open(os.path.join(self.dossier, nom + ".csv"), "rb") as f:
            lignes = f.read().decode("ascii").split("\r\n")
        for i, ligne in enumerate(lignes, 1):
            for j, cellule in enumerate(ligne.split("\t")):
                if cellule.startswith("="):
                    genre, valeur, formule = cellules[(i, "ABCD"[j])]
                    self.assertTrue(formule, (nom, i, cellule))
                    self.assertNotEqual("e", genre, (nom, i, cellule, valeur))
                    self.assertFalse(str(valeur).startswith(("#", "Err")),
                                     (nom, i, cellule, valeur))

    def test_every_formula_computes_the_expected_figures(self):
        for nom, oeufs in SESSIONS.items():
            with self.subTest(session=nom):
                c = self.ouvrir(nom)
                self.verifier_formules(nom, c)
                n = len(oeufs)
                moyennes = 5 + n
                self.assertEqual(("str", "Moyennes pour les %d Oeufs" % n,
                                  False), c[(moyennes, "A")])
                for col, k in (("B", 0), ("C", 1), ("D", 2)):
                    if n == 0:  # no formula over an empty range
                        self.assertNotIn((moyennes, col), c)
                        continue
                    attendu = sum(o[k] for o in oeufs) / n
                    self.assertAlmostEqual(attendu,
                                           self.nombre(c, moyennes, col))
                self.verifier_stades(c, oeufs)

    def verifier_stades(self, c, oeufs):
        derniere = max(l for l, _ in c)
        vus = []
        for ligne in range(1, derniere + 1):
            if c.get((ligne, "A"), (None, None))[1] != "Stade":
                continue
            s = int(self.nombre(c, ligne, "B"))
            vus.append(s)
            du_stade = [(i, o) for i, o in enumerate(oeufs, 1) if o[0] == s]
            k = len(du_stade)
            lus = [int(self.nombre(c, ligne + 2 + j, "A")) for j in range(k)]
            self.assertEqual([i for i, _ in du_stade], lus, s)
            nombres, sommes, moyennes = (ligne + 2 + k + d for d in (1, 2, 3))
            self.assertEqual(k, self.nombre(c, nombres, "A"))
            for col, pole in (("B", 1), ("C", 2)):
                valeurs = [o[pole] for _, o in du_stade]
                avec = sum(1 for v in valeurs if v != 0)
                self.assertEqual(avec, self.nombre(c, nombres, col), (s, col))
                self.assertEqual(sum(valeurs), self.nombre(c, sommes, col))
                if avec == 0:
                    self.assertEqual(("str", "Absent", True),
                                     c[(moyennes, col)], (s, col))
                else:
                    self.assertAlmostEqual(sum(valeurs) / avec,
                                           self.nombre(c, moyennes, col))
        attendus = sorted({o[0] for o in oeufs if 1 <= o[0] <= 12})
        self.assertEqual(attendus, vus)

    def test_the_guide_tells_these_options(self):
        with open(os.path.join(ICI, "..", "..", "docs", "guide.md"),
                  encoding="utf-8") as f:
            guide = f.read()
        calc = " ".join(guide[guide.index("LibreOffice Calc"):].split())
        for case, cochee in import_calc.CASES.items():
            if cochee:
                self.assertIn("« %s »" % case, calc)

    def test_hundred_eggs_cover_every_stage(self):
        self.assertEqual(set(range(1, 15)), {o[0] for o in SESSIONS["cent"]})


# Saved again by Calc as .csv, the export opened the guide's way: with
# Calc's default options (commas, a decimal comma in quotes); and, a count
# corrected first, with ";", every text in quotes. Formulas become their
# values, line ends LF.
REENREGISTRES = {
    "defaut": ("exemple", {}, "44,34,76,1"),
    "corrige": ("zeros", {3: (2, 7, 0)}, "59,34,76,1,,1036,true,false,false"),
}


class Reenregistre(unittest.TestCase):
    """A .csv Calc saved again is gone on with and compared by its table of
    eggs, and saved as the program's own writing of them."""

    @classmethod
    def setUpClass(cls):
        cls.dossier = tempfile.mkdtemp(prefix="comptage-calc-csv-")
        profil = import_calc.profil(cls.dossier)
        sessions = {nom: SESSIONS[source]
                    for nom, (source, _, _) in REENREGISTRES.items()}
        import_calc.ecrire_sessions(PROGRAMME, cls.dossier, sessions)
        for nom, (_, corrections, options) in REENREGISTRES.items():
            chemin = os.path.join(cls.dossier, nom + ".csv")
            with open(chemin, "rb") as f:
                lignes = f.read().split(b"\r\n")
            for n, oeuf in corrections.items():
                lignes[3 + n] = b"\t".join(b"%d" % v for v in (n,) + oeuf)
            with open(chemin, "wb") as f:
                f.write(b"\r\n".join(lignes))
            subprocess.run([SOFFICE, profil, "--headless",
                            "--infilter=" + FILTRE, "--convert-to",
                            "csv:Text - txt - csv (StarCalc):" + options,
                            "--outdir", os.path.join(cls.dossier, "calc"),
                            chemin], cwd=cls.dossier,
                           stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=300)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dossier, ignore_errors=True)

    def test_gone_on_with_and_compared(self):
        calc = os.path.join(self.dossier, "calc")
        for nom, (source, corrections, _) in REENREGISTRES.items():
            with self.subTest(fichier=nom):
                chemin = os.path.join(calc, nom + ".csv")
                self.assertTrue(os.path.exists(chemin), "Calc left " + nom)
                with open(chemin, "rb") as f:
                    octets = f.read()
                self.assertNotIn(b"\r\n", octets)
                self.assertNotIn(b"=", octets)  # values, not formulas
                oeufs = list(SESSIONS[source])
                for n, oeuf in corrections.items():
                    oeufs[n - 1] = oeuf
                autre = os.path.join(calc, "autre.csv")
                with open(autre, "wb") as f:
                    f.write(modele.octets_fichier([(1, 2, 3)]))
                proc = subprocess.run(
                    [PROGRAMME, "autre.csv", nom + ".csv"], input=b"cmp\n",
                    cwd=calc, stdout=subprocess.PIPE, timeout=60)
                self.assertEqual(0, proc.returncode, proc.stdout)
                self.assertIn(b"%s.csv : %d oeuf" % (nom.encode(), len(oeufs)),
                              proc.stdout)
                os.remove(os.path.join(calc, "cmp.xlsx"))
                proc = subprocess.run(
                    [PROGRAMME, nom + ".csv"], input=b"0\no\n\no\n",
                    cwd=calc, stdout=subprocess.PIPE, timeout=60)
                self.assertEqual(0, proc.returncode, proc.stdout)
                self.assertIn(b"%s.csv a ete enregistre par un tableur : ses "
                              b"%d oeufs sont repris" % (nom.encode(),
                                                         len(oeufs)),
                              proc.stdout)
                with open(chemin, "rb") as f:
                    self.assertEqual(modele.octets_fichier(oeufs), f.read())


if __name__ == "__main__":
    PROGRAMME = os.path.abspath(sys.argv[1])
    if SOFFICE is None:
        if os.environ.get("CI") == "true":
            sys.exit("calc_test: LibreOffice Calc is missing")
        print("calc_test: skipped, LibreOffice Calc (soffice) is not installed")
        sys.exit(77)
    unittest.main(argv=sys.argv[:1] + sys.argv[2:], verbosity=2)
