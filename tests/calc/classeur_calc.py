"""The workbook written beside the export, and the comparison workbook of
several countings, opened in two real spreadsheets:
LibreOffice Calc, headless with a French interface, loads it recomputing
every formula (the test profile asks Calc to recompute on every load) and
saves what it computed; Gnumeric's ssconvert does the same with --recalc.
Each computed value must equal the value the program stored with its
formula, and no cell may hold an error.

To be sure they computed rather than kept the stored values, they are given
a copy of each workbook in which every stored value is wrong.

The operator corrects eggs in the workbook: in copies of a counting's
workbook and of a comparison's, eggs are corrected in the table of eggs (a
count set to 0 where it was its stage's only one with cells, a 0 set to 5,
a stage changed to another from 1 to 12, the only egg of a stage moved
away); every figure of « Résumé par stade » and « Comparaison » must then
be this test's own computation from the corrected eggs, with no error
value.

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



def lot(graine, n, stades):
    """`n` eggs of a real-sized counting: stages from `stades`, counts of a
    few cells, some poles without any (a small generator of its own, so
    that every run draws the same)."""
    x = graine
    oeufs = []
    for _ in range(n):
        x = (x * 1103515245 + 12345) % 2 ** 31
        s = stades[x % len(stades)]
        av = (x >> 8) % 9 if (x >> 4) % 6 else 0
        ar = (x >> 12) % 7 if (x >> 5) % 5 else 0
        oeufs.append((s, av, ar))
    return oeufs


# A control and two treatments of 52 to 70 eggs, with the stages a paper
# meets: many eggs with cells (1 to 6), 3, 2 and 1 of them (8 in the
# control, and in the treatments), none at AR (stage 10 of the second
# treatment), a stage only the first treatment has (9), one above 12 (15),
# and a test whose sides do not vary (stage 11: every count 4).
ESSAI = {
    "temoin": lot(7, 50, [1, 2, 3, 4, 5, 6]) + [
        (8, 3, 2), (8, 5, 1), (8, 4, 0), (11, 4, 4), (11, 4, 4), (11, 4, 4),
        (15, 2, 2), (10, 3, 3), (10, 2, 1), (10, 6, 2)],
    "traite1": lot(11, 44, [1, 2, 3, 4, 5, 6]) + [
        (8, 1, 0), (8, 0, 0), (9, 5, 5), (9, 2, 3), (11, 4, 4), (11, 4, 4),
        (11, 4, 4), (10, 1, 2)],
    "traite2": lot(23, 62, [1, 2, 3, 4, 5, 6]) + [
        (8, 2, 1), (8, 7, 0), (10, 3, 0), (10, 5, 0), (10, 1, 0),
        (12, 0, 0), (12, 0, 0), (4, 0, 0)],
}
COMPARAISONS = {"comparaison": ["exemple", "au_dela", "sans_cellules"],
                "vingt": sorted(VINGT),
                "apostrophe": ["exemple", "lot d'essai"],
                "essai": ["temoin", "traite1", "traite2"]}
# The texts of a p value where there is none.
SANS_P = {"référence", modele.MOINS_DE_TROIS, modele.SANS_ECART,
          modele.AUCUN_TEST, "non testé (stades mêlés)"}

# A formula's stored value, <f>...</f><v>...</v> (an array formula's <f>
# has attributes), in a sheet's XML.
VALEUR = re.compile(rb"(<f[^>]*>[^<]*</f><v>)[^<]*(</v>)")

# Corrections made in the table of eggs: {session: {egg: egg corrected}}.
CORRECTIONS = {
    # Egg 4's AR was stage 1's only one with cells; egg 1's AV was 0;
    # egg 5 goes from stage 3 to 2, then egg 3, stage 3's last, to 7.
    "exemple": {4: (1, 5, 0), 1: (1, 5, 0), 5: (2, 0, 0), 3: (7, 2, 6)},
    # Stage 13's first egg to 4; a 0 set to 5.
    "au_dela": {1: (4, 1, 1), 2: (2, 5, 0)},
    # Stage 20's only egg to 1: no counting has that stage left.
    "sans_cellules": {3: (1, 0, 0), 1: (4, 0, 3)},
    # Counts corrected where a test reads them, an egg moved to stage 9
    # (now two countings have it) and one of stage 11 given another count
    # (its sides vary: a p value where there was none).
    "traite1": {1: (1, 9, 8), 2: (9, 6, 6), 51: (11, 5, 4)},
    "traite2": {3: (8, 4, 2), 63: (2, 0, 0)},
}
CORRIGES = {"exemple-corrige": ("exemple", ["exemple"]),
            "comparaison-corrige": ("comparaison",
                                    COMPARAISONS["comparaison"]),
            "essai-corrige": ("essai", COMPARAISONS["essai"])}


def corrige(session):
    """The eggs of `session` with its corrections."""
    oeufs = list(SESSIONS.get(session) or ESSAI[session])
    for n, oeuf in CORRECTIONS.get(session, {}).items():
        oeufs[n - 1] = oeuf
    return oeufs


def corriger(source, cible, sessions):
    """Copies the workbook with the eggs of each counting's sheet (the
    sheets after « Comparaison » in a comparison) corrected in its table of
    eggs, row 4 + n, columns B to D."""
    premiere = 2 if len(sessions) > 1 else 1
    with zipfile.ZipFile(source) as z, zipfile.ZipFile(cible, "w") as w:
        for info in z.infolist():
            octets = z.read(info)
            for i, session in enumerate(sessions):
                if info.filename != "xl/worksheets/sheet%d.xml" % (
                        premiere + i):
                    continue
                for n, oeuf in CORRECTIONS.get(session, {}).items():
                    for col, v in zip("BCD", oeuf):
                        octets, k = re.subn(
                            rb'(<c r="%s%d"[^>]*><v>)[^<]*(</v>)'
                            % (col.encode(), 4 + n),
                            rb"\g<1>%d\g<2>" % v, octets)
                        assert k == 1, (session, n, col)
            w.writestr(info, octets)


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
        for nom, oeufs in list(VINGT.items()) + list(AUTRES.items()) + \
                list(ESSAI.items()):
            with open(os.path.join(cls.dossier, nom + ".csv"), "wb") as f:
                f.write(modele.octets_fichier(oeufs))
        for nom, comptages in COMPARAISONS.items():
            proc = subprocess.run(
                [PROGRAMME] + [c + ".csv" for c in comptages],
                input=nom.encode() + b"\n", cwd=cls.dossier,
                stdout=subprocess.DEVNULL, timeout=60)
            assert proc.returncode == 0, nom
        for nom, (source, sessions) in CORRIGES.items():
            corriger(os.path.join(cls.dossier, source + ".xlsx"),
                     os.path.join(cls.dossier, nom + ".xlsx"), sessions)
        faux = []
        for nom in list(SESSIONS) + list(COMPARAISONS) + list(CORRIGES):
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

    def test_calc_follows_corrections(self):
        self.verifier_corrections(self.sortie, "Calc")

    def test_gnumeric_follows_corrections(self):
        self.verifier_corrections(self.gnumeric, "Gnumeric")

    def verifier_corrections(self, sortie, tableur):
        """Every figure of the summary and of the comparison, recomputed
        by the spreadsheet after the corrections, against this test's own
        from the corrected eggs: a number, or the text saying why not."""
        def pareil(attendu, lu):
            if isinstance(attendu, str):
                return attendu == lu
            # p values: the spreadsheet's t distribution against this
            # test's own.
            return isinstance(lu, (int, float)) and math.isclose(
                attendu, lu, rel_tol=1e-10, abs_tol=1e-12)

        for nom, (source, sessions) in CORRIGES.items():
            with self.subTest(classeur=nom, tableur=tableur):
                chemin = os.path.join(sortie, nom + "-faux.xlsx")
                self.assertTrue(os.path.exists(chemin), tableur + " " + nom)
                lu, _ = classeur.cellules(chemin)
                for feuille, cellules in lu.items():
                    for cle, (_, v) in cellules.items():
                        self.assertFalse(
                            isinstance(v, str) and v.startswith(("#", "Err:")),
                            (feuille, cle, v))
                textes = set()
                if len(sessions) == 1:
                    oeufs = corrige(sessions[0])
                    resume = lu["Résumé par stade"]
                    r = 2
                    while (r, "A") in resume and r < 40:
                        cle = resume[(r, "A")][1]
                        if cle != "Tous les œufs" and \
                                not isinstance(cle, (int, float)):
                            break
                        stade = None if cle == "Tous les œufs" else int(cle)
                        for k, attendu in enumerate(
                                modele.figures(oeufs, stade)):
                            col = "BCDEFGHIJ"[k]
                            v = resume.get((r, col), (None, None))[1]
                            self.assertTrue(pareil(attendu, v),
                                            (r, col, attendu, v))
                            if isinstance(v, str):
                                textes.add(v)
                        r += 1
                    self.assertEqual(2 + 12 + 1, r)
                    self.assertEqual(set(modele.MOTS), textes)
                    continue
                # The comparison's table: its rows those of the eggs as
                # saved (a stage a correction empties keeps its rows, one
                # it brings has none), its figures those of the corrected
                # eggs, and so is its count of the per-stage tests.
                c = lu["Comparaison"]
                feuilles = list(lu)[1:-1]
                sauves = [SESSIONS.get(s) or ESSAI[s] for s in sessions]
                # The model cannot be refitted: its figures and Holm's say
                # so, Mantel-Haenszel's follow.
                attendu, _ = modele.comparaison(
                    feuilles, [corrige(s) for s in sessions],
                    {o[0] for oeufs in sauves for o in oeufs},
                    modele.A_RECALCULER)
                for (ligne, col), a in attendu.items():
                    if ligne <= 2 or col in ("A", "B"):
                        continue
                    v = c.get((ligne, col), (None, None))[1]
                    self.assertTrue(pareil(a, v), (ligne, col, a, v))
                    if isinstance(v, str):
                        textes.add(v)
                self.assertTrue(set(modele.MOTS) <= textes, textes)
                self.assertIn(modele.A_RECALCULER, textes)
                if nom == "essai-corrige":
                    self.assertTrue(SANS_P <= textes, textes)

    def test_the_guides_comparison_prints_on_six_pages(self):
        """The guide's comparison of three countings exported to PDF by
        Calc: six pages at most (the table, the charts on a page of their
        own, a page per counting's sheet, « Données »)."""
        dossier = tempfile.mkdtemp(dir=self.dossier)
        for nom, oeufs in modele.GUIDE_COMPARES.items():
            with open(os.path.join(dossier, nom), "wb") as f:
                f.write(modele.octets_fichier(oeufs))
        proc = subprocess.run(
            [PROGRAMME] + list(modele.GUIDE_COMPARES), input=b"guide\n",
            cwd=dossier, stdout=subprocess.DEVNULL, timeout=60)
        self.assertEqual(0, proc.returncode)
        profil = import_calc.profil(dossier)
        subprocess.run([SOFFICE, profil, "--headless", "--convert-to", "pdf",
                        "--outdir", dossier, "guide.xlsx"], cwd=dossier,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=300)
        with open(os.path.join(dossier, "guide.pdf"), "rb") as f:
            pdf = f.read()
        pages = len(re.findall(rb"/Type\s*/Page[^s]", pdf))
        print("the guide's comparison: %d pages" % pages)
        self.assertGreater(pages, 0)
        self.assertLessEqual(pages, 6)

    def test_gone_on_with_once_saved_by_a_spreadsheet(self):
        """The corrected counting's workbook that Calc, then Gnumeric,
        saved again: comptage goes on from it with the corrected eggs, and
        writes them as its own .csv."""
        for sortie, tableur in ((self.sortie, "Calc"),
                                (self.gnumeric, "Gnumeric")):
            with self.subTest(tableur=tableur):
                dossier = tempfile.mkdtemp(dir=self.dossier)
                shutil.copy(os.path.join(sortie, "exemple-corrige-faux.xlsx"),
                            os.path.join(dossier, "lot.xlsx"))
                proc = subprocess.run([PROGRAMME, "lot.xlsx"],
                                      input=b"0\no\n\no\n", cwd=dossier,
                                      stdout=subprocess.PIPE, timeout=60)
                self.assertEqual(0, proc.returncode, proc.stdout)
                with open(os.path.join(dossier, "lot.csv"), "rb") as f:
                    self.assertEqual(modele.octets_fichier(corrige("exemple")),
                                     f.read())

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
