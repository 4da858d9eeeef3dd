"""End-to-end tests of the command line: a saved counting gone on with
(comptage FILE.csv), several compared (comptage FILE.csv FILE.csv ...), and
every argument refused. The real binary runs in a temporary folder; its
console, status and files are compared byte for byte.

Usage: arguments_test.py PROGRAM [EMULATOR ...] [-- unittest options]
"""

import io
import math
import os
import re
import shutil
import stat
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import warnings
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import classeur  # noqa: E402
import e2e_test as e2e  # noqa: E402
import modele  # noqa: E402

# Workbooks of two entries of one name are made on purpose.
warnings.filterwarnings("ignore", "Duplicate name", UserWarning)

UTILISATION = ("Utilisation : comptage [FICHIER.csv|FICHIER.xlsx] (le "
               "reprendre) ou comptage FICHIER FICHIER ... (les comparer)\n")


def oeufs_de(graine, n):
    """`n` eggs of a counting of its own: stages 1 to 14, some without
    cells."""
    return [((graine * 7 + k * 5) % 14 + 1,
             (graine + k * 37) % 11 if (k + graine) % 5 else 0,
             (graine * 3 + k * 13) % 7) for k in range(1, n + 1)]


class Cas(e2e.Cas):
    def executer(self, args, entree=b"", timeout=60):
        """Runs the program with `args` (str or bytes) in the test's
        folder: (status, standard output, error output), LF for CR LF."""
        proc = subprocess.run(e2e.COMMANDE + list(args), input=entree,
                              cwd=self.dossier, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=timeout)
        sortie, erreurs = proc.stdout, proc.stderr
        if e2e.WINDOWS:
            sortie = sortie.replace(b"\r\n", b"\n")
            # wine's own words come before the program's, if any.
            erreurs = erreurs.replace(b"\r\n", b"\n")
            erreurs = erreurs[erreurs.find(b"comptage :"):] \
                if b"comptage :" in erreurs else erreurs
        return (proc.returncode, sortie.decode("latin-1"),
                erreurs.decode("latin-1"))

    def ecrire(self, nom, oeufs):
        """Saves the counting `oeufs` as the program would, in `nom`."""
        with open(os.path.join(self.dossier, nom), "wb") as f:
            f.write(modele.octets_fichier(oeufs))

    def creer(self, oeufs, nom="lot"):
        """Saves `oeufs` by a run of the program as nom.csv and nom.xlsx;
        returns the bounds of the run's start."""
        debut = e2e.datetime.datetime.fromtimestamp(int(time.time()))
        statut, sortie, _ = self.executer(
            [], modele.session(oeufs, nom + ".csv"))
        self.assertEqual(0, statut, sortie)
        return debut, e2e.datetime.datetime.now()

    def contenu(self):
        """Every file of the folder and its bytes."""
        vus = {}
        for nom in os.listdir(self.dossier):
            chemin = os.path.join(self.dossier, nom)
            vus[nom] = None
            if os.path.isfile(chemin):
                with open(chemin, "rb") as f:
                    vus[nom] = f.read()
        return vus

    def reprendre(self, nom, deja, entree, tableur=False, plus=None):
        """Runs comptage NAME on the saved `deja` eggs (`tableur`: in a
        file a spreadsheet saved again; `plus`: what the run says besides,
        as modele.executer takes it), typing `entree`, and checks it
        against the model, a workbook's counting saved to the .csv beside
        it: (run, eggs, name written)."""
        disque = e2e.Dossier(self.dossier)
        # The bytes the program shows a name in: Windows gives a program
        # whose output is a pipe its names in the ANSI code page.
        octets = nom.encode("cp1252" if e2e.WINDOWS else "utf-8")
        csv = octets[:-5] + b".csv" if octets.endswith(b".xlsx") else octets
        plus = dict(plus or {})
        plus.setdefault("inchange", disque.chemin(octets))
        r = e2e.Execution(self.dossier, subprocess.run(
            e2e.COMMANDE + [nom], input=entree, cwd=self.dossier,
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60))
        nouveaux = r.secours()
        console, oeufs, ecrit = modele.executer(
            e2e.tape(entree), disque, [], nouveaux[0] if nouveaux else None,
            ouvert=(octets, disque.chemin(csv), deja, tableur, plus))
        self.assertEqual(console, r.console, entree)
        self.assertEqual(0 if ecrit else 1, r.statut, entree)
        return r, oeufs, ecrit


class Reprise(Cas):
    """A saved counting, opened again, goes on after its last egg."""

    def test_saved_then_gone_on_with_is_the_session_typed_in_one_go(self):
        """40 eggs saved, opened, 20 more, saved with an empty line and o:
        the .csv is that of the 60 eggs typed at one go, the workbook dated
        from this run; no recovery file nor lock stays. The same for 100
        eggs, the list straight after the 60th, and for a counting of 100
        eggs opened, which goes straight to the list."""
        oeufs = oeufs_de(1, 100)
        for deja, en_tout in [(40, 60), (60, 100), (100, 100), (0, 3)]:
            with self.subTest(deja=deja, en_tout=en_tout):
                shutil.rmtree(self.dossier)
                os.mkdir(self.dossier)
                self.ecrire("lot A.csv", oeufs[:deja])
                entree = modele.session(oeufs[deja:en_tout], "",
                                        arret=en_tout < 100) + b"o\n"
                debut = time.time()
                r, lus, ecrit = self.reprendre("lot A.csv", oeufs[:deja],
                                               entree)
                self.assertEqual(oeufs[:en_tout], lus)
                self.assertEqual(modele.octets_fichier(oeufs[:en_tout]),
                                 r.lire("lot A.csv"))
                self.assertEqual(["lot A.csv", "lot A.xlsx"], r.fichiers())
                # From a .csv, which keeps no date: "Repris le", this run.
                self.verifier_classeur(
                    r.chemin("lot A.xlsx"), oeufs[:en_tout],
                    (e2e.datetime.datetime.fromtimestamp(int(debut)),
                     e2e.datetime.datetime.now()), repris=True)

    def test_what_the_operator_answers_at_the_name(self):
        """Another name saves there and leaves the opened file as it was; n
        to the replace question asks again; the end of the input says where
        the eggs are, or that the counting is unchanged."""
        oeufs = oeufs_de(2, 5)
        nouveau = modele.session([(3, 1, 1)], "", arret=True)
        for entree in [nouveau + b"autre.csv\n",
                       b"0\no merci\n  \nn\nautre\n",
                       b"0\no\n", b"", nouveau, nouveau + b"\n",
                       b"0\no\n\n\n", b"0\no\nsecond.csv\n"]:
            with self.subTest(entree=entree):
                shutil.rmtree(self.dossier)
                os.mkdir(self.dossier)
                self.ecrire("lot.csv", oeufs)
                r, lus, ecrit = self.reprendre("lot.csv", oeufs, entree)
                # Saved elsewhere or not at all: the opened file is as it
                # was.
                if ecrit is None or not ecrit.endswith(b"lot.csv"):
                    self.assertEqual(modele.octets_fichier(oeufs),
                                     r.lire("lot.csv"))
                self.assertFalse([f for f in r.fichiers()
                                  if f.endswith(".verrou")], r.fichiers())

    def test_the_saved_eggs_are_never_undone_here(self):
        """"a" goes back over the eggs typed in this run, never over the
        saved file's: those are corrected in its workbook."""
        oeufs = oeufs_de(2, 2)
        vient = "L'oeuf 2 vient de "
        for entree, dit, en_tout in [
                (b"a\n0\no\n\no\n", vient, 2),
                (b"3\n1\n1\no\na\no\na\na\n4\n4\n4\no\n0\no\n\no\n",
                 "Oeuf 3 annule.\n", 3),
                (b"3\n1\n1\no\na\nn\n0\no\n\no\n", "Annuler l'oeuf 3 ", 3)]:
            with self.subTest(entree=entree):
                shutil.rmtree(self.dossier)
                os.mkdir(self.dossier)
                self.ecrire("lot.csv", oeufs)
                r, lus, _ = self.reprendre("lot.csv", oeufs, entree)
                self.assertIn(dit, r.console)
                self.assertEqual(en_tout, len(lus))
                self.assertEqual(oeufs, lus[:2])

    def test_a_counting_open_in_another_window_is_refused(self):
        """While one run goes on with the file, a second one naming it is
        refused and writes nothing; the first then ends as usual."""
        self.ecrire("lot.csv", oeufs_de(3, 2))
        premier = subprocess.Popen(e2e.COMMANDE + ["lot.csv"],
                                   cwd=self.dossier, stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL)
        try:
            self.attendre(premier, b"Oeuf: 3, Stade = ")
            avant = self.contenu()
            statut, sortie, erreurs = self.executer(["lot.csv"], b"0\no\n\n")
            self.assertEqual((2, ""), (statut, sortie))
            self.assertEqual("comptage : lot.csv : ce comptage est ouvert "
                             "dans une autre fenetre.\n" + UTILISATION,
                             erreurs)
            self.assertEqual(avant, self.contenu())
            sortie, _ = premier.communicate(b"4\n5\n6\no\n0\no\n\no\n",
                                            timeout=60)
            self.assertEqual(0, premier.returncode)
        finally:
            premier.kill()
            premier.wait(timeout=60)
        with open(os.path.join(self.dossier, "lot.csv"), "rb") as f:
            self.assertEqual(
                modele.octets_fichier(oeufs_de(3, 2) + [(4, 5, 6)]), f.read())
        self.assertEqual(["lot.csv", "lot.xlsx"],
                         sorted(os.listdir(self.dossier)))

    def test_a_table_that_cannot_be_read_is_refused(self):
        """Cut inside a row or after a whole egg row, an egg missing, a
        number 2,5, a stage 0, 101 eggs, an empty file: said on the output
        with the line and the cause, status 1, nothing written; the same
        when the file is one of those compared."""
        bon = modele.octets_fichier(oeufs_de(4, 7))
        cent_un = modele.octets_fichier(oeufs_de(4, 100)).replace(
            b"Moyennes pour les 100", b"101\t1\t1\t1\r\nMoyennes pour les 101")
        cas = [
            (bon[:bon.index(b"\r\n4\t") + 4], "ligne 8 : un nombre entier "
             "attendu"),
            (bon[:bon.index(b"\r\n6\t") + 2], "ligne 10 : pas de ligne "
             "Moyennes apres les oeufs"),
            (bon.replace(b"3\t2\t5\t2\r\n", b""), "ligne 7 : oeuf 3 attendu"),
            (bon.replace(b"\r\n2\t11\t1\t", b"\r\n2\t11\t2,5\t"),
             "ligne 6 : un nombre entier attendu"),
            (bon.replace(b"\r\n1\t6\t", b"\r\n1\t0\t"),
             "ligne 5 : un stade de 1 ou plus attendu"),
            (cent_un, "ligne 105 : plus de 100 oeufs"),
            (b"", "ligne 1 : pas de tableau des oeufs"),
            (bon.replace(b"\r\n2\t11\t1\t", b"\r\n2\t11\t1,000\t"),
             "ligne 6 : un nombre entier attendu"),
            # Its first MiB alone is read: cut after egg 3, or before the
            # header, behind a line of junk.
            (b"x" * ((1 << 20) - bon.index(b"\r\n4\t") - 4) + b"\r\n" + bon,
             "ligne 9 : pas de ligne Moyennes apres les oeufs"),
            (b"x" * (1 << 20) + b"\r\n" + bon,
             "ligne 2 : pas de tableau des oeufs"),
        ]
        self.ecrire("autre.csv", oeufs_de(5, 3))
        for octets, cause in cas:
            for args, verbe in [(["lot.csv"], "repris"),
                                (["autre.csv", "lot.csv"], "compare")]:
                with self.subTest(cause=cause, verbe=verbe):
                    with open(os.path.join(self.dossier, "lot.csv"),
                              "wb") as f:
                        f.write(octets)
                    avant = self.contenu()
                    statut, sortie, erreurs = self.executer(
                        args, b"1\n1\n1\no\n")
                    self.assertEqual(
                        (1, "Le fichier lot.csv ne peut pas etre %s : %s.\n"
                            % (verbe, cause), ""),
                        (statut, sortie, erreurs))
                    self.assertEqual(avant, self.contenu())

    def test_a_file_a_spreadsheet_saved_is_read_by_its_table(self):
        """The forms a spreadsheet saves in (LF line ends; ";" and CR LF in
        Windows-1252 with the workbook's headers, as Excel saves; a byte
        order mark and every field quoted; values for formulas with a
        decimal comma; a count corrected; the file cut after its table):
        gone on with, the line that says so, then the eggs read; saved, the
        .csv is the program's own writing of them. Compared, they are read
        the same."""
        oeufs = oeufs_de(6, 9)
        bon = modele.octets_fichier(oeufs)
        corrige = list(oeufs)
        corrige[3] = (corrige[3][0], 42, corrige[3][2])

        def excel(octets):
            lignes = octets.decode("ascii").split("\r\n")
            lignes[3] = "Œuf;Stade œuf;Cellules AV;Cellules AR"
            texte = "\r\n".join(l.replace("\t", ";") for l in lignes)
            return re.sub(r"=MOYENNE\([^)]*\)", "6,44", texte).encode(
                "cp1252")

        def guillemets(octets):
            lignes = octets.split(b"\r\n")
            return b"\xef\xbb\xbf" + b"\r\n".join(
                b",".join(b'"' + c.replace(b'"', b'""') + b'"'
                          for c in l.split(b"\t")) for l in lignes)

        cas = [
            (bon.replace(b"\r\n", b"\n"), oeufs),
            (excel(bon), oeufs),
            (guillemets(bon), oeufs),
            (bon.replace(b"\r\n4\t%d\t%d\t" % oeufs[3][:2],
                         b"\r\n4\t%d\t42\t" % oeufs[3][0]), corrige),
            (bon[:bon.index(b"Tableaux par stades") + 5], oeufs),
        ]
        for octets, lus in cas:
            with self.subTest(octets=octets[:80]):
                shutil.rmtree(self.dossier)
                os.mkdir(self.dossier)
                with open(os.path.join(self.dossier, "lot.csv"), "wb") as f:
                    f.write(octets)
                self.ecrire("autre.csv", oeufs_de(5, 3))
                statut, sortie, _ = self.executer(["autre.csv", "lot.csv"],
                                                  b"cmp\n")
                self.assertEqual(0, statut, sortie)
                self.assertIn("lot.csv : 9 oeufs\n", sortie)
                os.remove(os.path.join(self.dossier, "cmp.xlsx"))
                os.remove(os.path.join(self.dossier, "autre.csv"))
                r, vus, _ = self.reprendre(
                    "lot.csv", lus, modele.session([(1, 2, 3)], "") + b"o\n",
                    tableur=True)
                self.assertEqual(lus + [(1, 2, 3)], vus)
                self.assertEqual(modele.octets_fichier(lus + [(1, 2, 3)]),
                                 r.lire("lot.csv"))

    def test_an_accented_path(self):
        """A name the ANSI code page holds, from the command line (under
        wine: through its UTF-16 command line)."""
        nom = "lot été.csv"
        self.ecrire(nom, oeufs_de(5, 3))
        r, lus, _ = self.reprendre(nom, oeufs_de(5, 3), b"0\no\n\no\n")
        with open(os.path.join(self.dossier, nom), "rb") as f:
            self.assertEqual(modele.octets_fichier(oeufs_de(5, 3)), f.read())
        self.assertEqual([nom, "lot été.xlsx"],
                         sorted(os.listdir(self.dossier)))


class Refus(Cas):
    """Every argument is checked before anything is printed."""

    def test_every_refusal(self):
        secours = "comptage-secours-20261201-100000.csv"
        cas = [
            (["absent.csv"], "comptage : absent.csv : le fichier n'existe "
             "pas.\n"),
            (["sous/absent.csv"], "comptage : sous/absent.csv : le fichier "
             "n'existe pas.\n"),
            (["dossier"], "comptage : dossier : ce n'est pas un fichier.\n"),
            (["lot.xlsx"], "comptage : lot.xlsx : ce classeur ne peut pas "
             "etre lu.\n"),
            ([secours], "comptage : %s : c'est un fichier de secours ; "
             "lancer comptage sans argument pour le reprendre.\n" % secours),
            (["-x"], "comptage : -x : option inconnue.\n"),
            (["lot.csv", "-"], "comptage : - : option inconnue.\n"),
            (["lot.csv", "absent.csv"], "comptage : absent.csv : le fichier "
             "n'existe pas.\n"),
            (["lot.csv"] * 21, "comptage : plus de 20 fichiers.\n"),
            # One file, however named, is one counting.
            (["lot.csv", "./lot.csv"], "comptage : ./lot.csv : "
             "donne deux fois.\n"),
            (["lot.csv", "dossier/../lot.csv"], "comptage : dossier/../lot.csv"
             " : donne deux fois.\n"),
        ]
        if not e2e.WINDOWS:
            cas.append((["tube"], "comptage : tube : ce n'est pas un "
                        "fichier.\n"))
            # A control byte reaches no terminal: ESC [ 2 J would clear it,
            # ESC ] 0 ; ... BEL retitle it.
            cas.append((["-\x1b[2J"], "comptage : -?[2J : option "
                        "inconnue.\n"))
            cas.append((["a\x1b]0;t\x07\t\x7f.csv"], "comptage : a?]0;t???.csv"
                        " : le fichier n'existe pas.\n"))
            cas.append((["lien", "lot.csv"], "comptage : lot.csv : donne "
                        "deux fois.\n"))
        else:
            # Windows' names are one whatever their case.
            cas.append((["lot.csv", "LOT.CSV"], "comptage : LOT.CSV : donne "
                        "deux fois.\n"))
        for args, ligne in cas:
            with self.subTest(args=args[:3]):
                shutil.rmtree(self.dossier)
                os.mkdir(self.dossier)
                self.ecrire("lot.csv", oeufs_de(6, 4))
                self.ecrire(secours, oeufs_de(6, 4))
                shutil.copy(os.path.join(self.dossier, "lot.csv"),
                            os.path.join(self.dossier, "lot.xlsx"))
                os.mkdir(os.path.join(self.dossier, "dossier"))
                if not e2e.WINDOWS:
                    os.mkfifo(os.path.join(self.dossier, "tube"))
                    os.link(os.path.join(self.dossier, "lot.csv"),
                            os.path.join(self.dossier, "lien"))
                avant = self.contenu()
                # A pipe is never opened: no run waits on one.
                statut, sortie, erreurs = self.executer(args, b"1\n",
                                                        timeout=30)
                self.assertEqual((2, "", ligne + UTILISATION),
                                 (statut, sortie, erreurs))
                self.assertEqual(avant, self.contenu())

    def test_a_file_that_cannot_be_read(self):
        if e2e.WINDOWS:
            self.skipTest("the permission bits are POSIX's")
        self.ecrire("lot.csv", oeufs_de(7, 2))
        os.chmod(os.path.join(self.dossier, "lot.csv"), 0o600)
        os.chmod(self.dossier, 0o777)
        if os.getuid() == 0:  # root reads every file: another user runs it
            commande = self.comme(65534, self.dossier)
        else:
            os.chmod(os.path.join(self.dossier, "lot.csv"), 0)
            commande = e2e.COMMANDE
        proc = subprocess.run(commande + ["lot.csv"], cwd=self.dossier,
                              input=b"", capture_output=True, timeout=30)
        self.assertEqual(
            (2, b"", b"comptage : lot.csv : acces refuse.\n" +
             UTILISATION.encode()),
            (proc.returncode, proc.stdout, proc.stderr))

    def test_help_and_the_end_of_the_options(self):
        statut, sortie, erreurs = self.executer(["--help"])
        self.assertEqual((0, UTILISATION, ""), (statut, sortie, erreurs))
        self.assertEqual([], os.listdir(self.dossier))
        # After "--", a name beginning with "-" is a file's.
        self.ecrire("-lot.csv", oeufs_de(8, 2))
        statut, sortie, _ = self.executer(["--", "-lot.csv"], b"0\no\n\no\n")
        self.assertEqual(0, statut, sortie)
        self.assertIn("Reprise du comptage de -lot.csv : 2 oeufs deja "
                      "saisis.\n", sortie)


class Comparaison(Cas):
    """Several countings side by side in one workbook."""

    def comparer(self, noms, entree):
        statut, sortie, erreurs = self.executer(noms, entree)
        self.assertEqual("", erreurs)
        return statut, sortie

    def verifier_comparaison(self, chemin, comptages, debuts=None):
        """The workbook read back: its sheets, every figure of
        « Comparaison » against this test's own (p values by its own t
        distribution, Holm's adjustment), the charts' copies and labels,
        « Données », whose Debut is each counting's start of `debuts`
        (None: unknown, as for every .csv)."""
        debuts = debuts or [None] * len(comptages)
        if not classeur.disponible():
            if os.environ.get("CI") == "true":
                self.fail("openpyxl is missing (Debian: python3-openpyxl)")
            return
        lu, graphiques = classeur.cellules(chemin)
        noms = list(lu)
        self.assertEqual("Comparaison", noms[0])
        self.assertEqual("Données", noms[-1])
        feuilles = noms[1:-1]
        self.assertEqual(len(comptages), len(feuilles))
        self.assertEqual(len(feuilles), len({f.lower() for f in feuilles}))
        self.assertTrue(all(len(f) <= 31 for f in feuilles), feuilles)
        c = lu["Comparaison"]
        oeufs_de = [o for _, o in comptages]
        attendu, _ = modele.comparaison(feuilles, oeufs_de)
        for cle, v in attendu.items():
            valeur = c.get(cle, (None, None))[1]
            if isinstance(v, str) or isinstance(valeur, str):
                self.assertEqual(v, valeur, cle)
            else:
                self.assertTrue(math.isclose(v, valeur, rel_tol=1e-10,
                                             abs_tol=1e-15),
                                (cle, v, valeur))
        # Nothing else in the table's columns; right of it the hidden
        # helpers, then an empty narrow column, then the charts' copy.
        # The model's figures and Holm's, which the sheet cannot compute
        # again (R is their oracle in the unit tests): a number each, or
        # "non estimable", on the block's rows.
        k = len(comptages)
        for ligne in range(4, 4 + 4 * (k - 1)):
            for col in "DEFGH":
                if (ligne, col) in attendu:
                    continue
                v = c.get((ligne, col), (None, None))[1]
                self.assertTrue(v == modele.NON_ESTIMABLE or (
                    isinstance(v, (int, float)) and v >= 0), (ligne, col, v))
                attendu[(ligne, col)] = v
        for cle in c:
            if cle[1] in modele.COMPARAISON_COLONNES:
                self.assertIn(cle, attendu)
        feuille = classeur.openpyxl.load_workbook(chemin)["Comparaison"]
        self.assertEqual("C1", feuille.freeze_panes)
        # Printed landscape, one page wide, the table's columns alone, the
        # charts from the top of a page.
        self.assertEqual("landscape", feuille.page_setup.orientation)
        self.assertTrue(feuille.sheet_properties.pageSetUpPr.fitToPage)
        self.assertIn(feuille.page_setup.fitToWidth, (None, 1))  # 1: default
        self.assertEqual(0, feuille.page_setup.fitToHeight)
        zone = feuille.print_area
        zone = zone[0] if isinstance(zone, list) else zone
        self.assertTrue(re.fullmatch(r"(.*!)?\$A\$1:\$AA\$\d+", zone), zone)
        if any(oeufs for _, oeufs in comptages):
            self.assertEqual(1, len(feuille.row_breaks.brk))
        # Hidden: Welch's and Fisher's p values per pole, Fisher's draws;
        # on the block's rows the Mantel-Haenszel sums, the model's
        # figures, Holm's, the tables' checks.
        cachees = feuille.column_dimensions["AB"]
        self.assertEqual((True, 28, 38), (bool(cachees.hidden), cachees.min,
                                          cachees.max))
        self.assertFalse([p for p in c if p[1] == "AM"])
        larges = classeur.largeurs(chemin, "Comparaison")
        self.assertLess(larges.get("AM", 0), 5)
        aides = ["A" + chr(x) for x in range(ord("B"), ord("L") + 1)]
        for (ligne, col), (_, v) in c.items():
            if isinstance(v, (int, float)) and not isinstance(v, bool) and \
                    col not in aides:
                self.assertGreaterEqual(larges.get(col, 0), 10, (ligne, col))
        # The charts, per pole: every egg a point, its stage shifted by its
        # counting's offset, and each stage's mean over every egg; then the
        # part with cells of each stage the counting has, its interval's
        # bounds, "k/N" above the point (a text; no other label).
        stades = sorted({o[0] for o in sum(oeufs_de, [])})
        self.assertEqual(4 if stades else 0, len(graphiques["Comparaison"]))
        labels = classeur.etiquettes(chemin)
        avec = [o for o in oeufs_de if o]
        for j, g in enumerate(graphiques["Comparaison"]):
            p = j // 2
            self.assertEqual((2 if j % 2 == 0 else 3) * len(avec), len(g))
            decalages = []
            for i, oeufs in enumerate(avec):
                du = sorted({o[0] for o in oeufs})
                if j % 2 == 0:
                    _, xs, _, ys = g[2 * i]
                    decalage = float(xs[0]) - oeufs[0][0]
                    decalages.append(decalage)
                    self.assertLess(abs(decalage), 0.5)
                    self.assertEqual(len(oeufs), len(xs))
                    for o, x in zip(oeufs, xs):
                        self.assertTrue(math.isclose(o[0] + decalage,
                                                     float(x)), (o, x))
                    self.assertEqual([float(o[1 + p]) for o in oeufs],
                                     [float(ys[r]) for r in range(len(oeufs))])
                    _, xs, _, ys = g[2 * i + 1]
                    self.assertEqual(len(du), len(xs))
                    for r, s in enumerate(du):
                        f = modele.figures(oeufs, s)
                        self.assertTrue(math.isclose(f[3 + p] / f[0],
                                                     float(ys[r])))
                    self.assertEqual({}, labels[j][2 * i])
                else:
                    _, xs, _, ys = g[3 * i]
                    for r, s in enumerate(du):
                        x = [o[1 + p] for o in oeufs if o[0] == s]
                        k = sum(1 for v in x if v)
                        self.assertTrue(math.isclose(k / len(x), float(ys[r])))
                        self.assertEqual("%d/%d" % (k, len(x)),
                                         labels[j][3 * i][r])
                        bas, haut = modele.clopper_pearson(k, len(x))
                        self.assertTrue(math.isclose(
                            bas, float(g[3 * i + 1][3][r]), abs_tol=1e-12))
                        self.assertTrue(math.isclose(
                            haut, float(g[3 * i + 2][3][r]), rel_tol=1e-10))
            if j % 2 == 0:
                self.assertEqual(sorted(decalages), decalages)
                self.assertEqual(len(set(decalages)), len(decalages))
        # Each counting's sheet: its eggs, and its file's name in row 2.
        for feuille, (fichier, oeufs) in zip(feuilles, comptages):
            f = lu[feuille]
            self.assertEqual(fichier, f[(2, "B")][0])
            for n, oeuf in enumerate(oeufs, 1):
                self.assertEqual((n,) + tuple(oeuf), tuple(
                    f[(4 + n, col)][0] for col in "ABCD"))
        # « Données »: every egg, each a formula over its counting's sheet,
        # and the data frame pandas makes of it, where it is installed.
        self.assertEqual(modele.donnees([(f, f, o, d) for f, o, d in
                                         zip(feuilles, oeufs_de, debuts)]),
                         lu["Données"])
        try:
            import pandas
        except ImportError:
            return
        cadre = pandas.read_excel(chemin, "Données")
        self.assertEqual(modele.DONNEES_TITRES, list(cadre.columns))
        self.assertEqual([(f, n) + tuple(o) for f, oeufs in
                          zip(feuilles, oeufs_de)
                          for n, o in enumerate(oeufs, 1)],
                         [tuple(r)[:5] for r in
                          cadre.itertuples(index=False)])
        # A counting's start where its file tells it, else nothing.
        self.assertEqual([d is None for d, oeufs in zip(debuts, oeufs_de)
                          for _ in oeufs], list(cadre["Debut"].isna()))

    def test_three_countings(self):
        """One with a stage the others lack, one with a stage above 12,
        one whose eggs of a stage have no cells; two names differing only
        in case, one of 40 characters, one with "?" (not on Windows)."""
        comptages = [
            ("Lot.csv", [(1, 4, 2), (2, 6, 0), (1, 8, 3), (5, 2, 2)]),
            ("LOT.csv", [(2, 3, 3), (14, 9, 1), (2, 5, 0), (1, 0, 7)]),
            ("x" * 36 + ".csv", [(3, 0, 0), (3, 0, 0), (1, 7, 7)]),
        ]
        if not e2e.WINDOWS:
            comptages.append(("traité?.csv", [(1, 1, 1)]))
        for nom, oeufs in comptages:
            self.ecrire(nom, oeufs)
        noms = [n for n, _ in comptages]
        statut, sortie = self.comparer(noms, b"\n  comparaison.csv\n")
        chemin = e2e.Dossier(self.dossier).chemin(b"comparaison.xlsx")
        self.assertEqual(
            "".join("%s : %d %s\n" % (n.encode().decode("latin-1"), len(o),
                                      "oeuf" if len(o) <= 1 else "oeufs")
                    for n, o in comptages) +
            "\nDonner le nom du classeur de comparaison (avec extension "
            ".xlsx)\npour enregistrement : \n\nClasseur enregistre : %s\n"
            % chemin.decode("latin-1"), sortie)
        self.assertEqual(0, statut)
        if classeur.disponible():
            lu, _ = classeur.cellules(os.path.join(self.dossier,
                                                   "comparaison.xlsx"))
            attendus = ["Comparaison", "Lot", "LOT (2)", "x" * 31]
            if not e2e.WINDOWS:
                attendus.append("traité_")
            self.assertEqual(attendus + ["Données"], list(lu))
        self.verifier_comparaison(
            os.path.join(self.dossier, "comparaison.xlsx"), comptages)
        self.assertEqual(sorted(noms + ["comparaison.xlsx"]),
                         sorted(os.listdir(self.dossier)))

    def test_files_of_one_name(self):
        """lot A.csv and its workbook are two sheets, and the comparison
        named like that workbook says whose it is; two lot A.csv of two
        folders say their folder."""
        statut, sortie, _ = self.executer(
            [], modele.session(oeufs_de(3, 5), "lot A.csv"))
        self.assertEqual(0, statut, sortie)
        for dossier, g in (("15-12", 4), ("16-12", 5)):
            os.mkdir(os.path.join(self.dossier, dossier))
            self.ecrire(os.path.join(dossier, "lot A.csv"), oeufs_de(g, 6))
        avant = self.contenu()
        statut, sortie = self.comparer(["lot A.csv", "lot A.xlsx"],
                                       b"lot A\nn\nles deux\n")
        self.assertEqual(0, statut, sortie)
        self.assertIn(
            "pour enregistrement : \n\nLe fichier lot A.xlsx est le classeur "
            "du comptage lot A.csv.\n -> Le remplacer (n pour non, o pour "
            "oui) ?  \n\nDonner le nom", sortie)
        self.assertEqual(avant["lot A.xlsx"], self.contenu()["lot A.xlsx"])
        # The workbook tells its counting's start, the .csv none.
        debut = None
        if classeur.disponible():
            lu, _ = classeur.cellules(os.path.join(self.dossier,
                                                   "lot A.xlsx"))
            debut = lu["Comptage"][(2, "B")][1]
        self.verifier_comparaison(
            os.path.join(self.dossier, "les deux.xlsx"),
            [("lot A.csv", oeufs_de(3, 5)), ("lot A.xlsx", oeufs_de(3, 5))],
            [None, debut])
        statut, sortie = self.comparer(
            [os.path.join("15-12", "lot A.csv"),
             os.path.join("16-12", "lot A.csv")], b"dossiers\n")
        self.assertEqual(0, statut, sortie)
        if classeur.disponible():
            lu, _ = classeur.cellules(os.path.join(self.dossier,
                                                   "dossiers.xlsx"))
            self.assertEqual(["Comparaison", "15-12 lot A", "16-12 lot A",
                              "Données"], list(lu))

    def test_names_with_control_bytes(self):
        """Files whose names hold ESC, BEL, a tab, CR and DEL: compared,
        each line shows them "?", the files keep their names."""
        if e2e.WINDOWS:
            self.skipTest("Windows' names hold no control byte")
        comptages = [("\x1b]0;titre\x07.csv", [(1, 2, 3)]),
                     ("a\tb\rc\x7f.csv", [(1, 4, 5), (2, 1, 1)])]
        for nom, oeufs in comptages:
            self.ecrire(nom, oeufs)
        noms = [n for n, _ in comptages]
        statut, sortie = self.comparer(noms, b"\x1b[2J\n")
        self.assertEqual(0, statut)
        self.assertEqual(
            "?]0;titre?.csv : 1 oeuf\na?b?c?.csv : 2 oeufs\n"
            "\nDonner le nom du classeur de comparaison (avec extension "
            ".xlsx)\npour enregistrement : \n\nClasseur enregistre : %s\n"
            % modele.affiche(e2e.Dossier(self.dossier).chemin(
                b"\x1b[2J.xlsx")), sortie)
        self.assertEqual(sorted(noms + ["\x1b[2J.xlsx"]),
                         sorted(os.listdir(self.dossier)))
        statut, _, erreurs = self.executer([noms[0], "./" + noms[0]])
        self.assertEqual((2, "comptage : ./?]0;titre?.csv : donne deux "
                          "fois.\n" + UTILISATION), (statut, erreurs))

    def test_twenty_countings_of_a_hundred_eggs(self):
        comptages = [("lot %02d.csv" % g, oeufs_de(g, 100))
                     for g in range(1, 21)]
        comptages[3] = ("vide.csv", [])
        for nom, oeufs in comptages:
            self.ecrire(nom, oeufs)
        statut, _ = self.comparer([n for n, _ in comptages], b"tous\n")
        self.assertEqual(0, statut)
        self.verifier_comparaison(os.path.join(self.dossier, "tous.xlsx"),
                                  comptages)

    def test_twenty_countings_of_two_thousand_stages(self):
        """Every egg at a stage of its own: a row per stage and counting
        makes « Comparaison » 40,104 rows long, past 16-bit rows."""
        comptages = [("lot %02d.csv" % g,
                      [(13 + 100 * g + n, (n + g) % 5, n % 3)
                       for n in range(100)]) for g in range(20)]
        for nom, oeufs in comptages:
            self.ecrire(nom, oeufs)
        statut, _ = self.comparer([n for n, _ in comptages], b"etages\n")
        self.assertEqual(0, statut)
        chemin = os.path.join(self.dossier, "etages.xlsx")
        self.verifier_comparaison(chemin, comptages)
        # The rows past 32,767 as the sheet's XML names them: Fisher's
        # test of the last stage's last counting, against the reference's
        # row of that stage, and the count of the tests over every row of
        # the table.
        with zipfile.ZipFile(chemin) as z:
            xml = z.read("xl/worksheets/sheet1.xml").decode()
        debut = xml.index('<c r="AD40084"')
        self.assertIn('IF(OR(C40065=0,C40084=0),-1,',
                      xml[debut:debut + 200])
        self.assertIn('<c r="A40085"', xml)
        self.assertIn('<f>COUNT(H85:H40104,O85:O40104,T85:T40104,'
                      'AA85:AA40104)</f>', xml)

    def test_the_name_step(self):
        """.csv replaced, .xlsx added or kept; a workbook there is replaced
        once asked; the end of the input writes nothing, status 1."""
        self.ecrire("a.csv", [(1, 2, 3)])
        self.ecrire("b.csv", [(2, 3, 4)])
        for entree, nom in [(b"c.CSV\n", "c.xlsx"), (b"d\n", "d.xlsx"),
                            (b"e.XLSX\n", "e.XLSX"),
                            (b"c.xlsx\nn\nf\n", "f.xlsx"),
                            (b"c\no\n", "c.xlsx"),
                            (b"sous/g\nh\n", "h.xlsx"),
                            (b"7\n5 12 14\n2,5.csv\n", "2,5.xlsx")]:
            with self.subTest(entree=entree):
                statut, sortie = self.comparer(["a.csv", "b.csv"], entree)
                self.assertEqual(0, statut, sortie)
                self.assertTrue(sortie.endswith(nom + "\n"), sortie)
                self.assertTrue(os.path.isfile(os.path.join(self.dossier,
                                                            nom)))
        self.assertIn("Le fichier c.xlsx existe deja.\n -> Le remplacer (n "
                      "pour non, o pour oui) ?  \n",
                      self.comparer(["a.csv", "b.csv"], b"c\no\n")[1])
        # 251 bytes typed make a workbook's name of 256: too long, said
        # with its beginning.
        statut, sortie = self.comparer(["a.csv", "b.csv"],
                                       b"x" * 251 + b"\ni\n")
        self.assertEqual(0, statut)
        self.assertIn("Impossible d'ecrire %s... : nom trop long.\n"
                      % ("x" * 60), sortie)
        # A name that reads as an egg's values, said as typed, before
        # .xlsx is added; the next line is the next name.
        statut, sortie = self.comparer(["a.csv", "b.csv"], b"-3\n1.2\nj\n")
        self.assertEqual(0, statut)
        self.assertIn(
            "".join("pour enregistrement : \n\nImpossible d'ecrire %s : ce nom "
                    "n'a que des chiffres, comme les valeurs d'un oeuf.\nLe "
                    "comptage n'est pas perdu : donner un autre nom.\n\n"
                    "Donner le nom du classeur de comparaison (avec extension "
                    ".xlsx)\n" % n for n in ("-3", "1.2")) +
            "pour enregistrement : \n\nClasseur enregistre : ", sortie)
        self.assertFalse(os.path.exists(os.path.join(self.dossier,
                                                     "-3.xlsx")))
        avant = self.contenu()
        for entree in [b"", b"c\n", b"   \n"]:
            statut, sortie = self.comparer(["a.csv", "b.csv"], entree)
            self.assertEqual(1, statut, sortie)
            self.assertEqual(avant, self.contenu())


SECOURS_NOUVEAU = re.compile(r"comptage-secours-([0-9]{8}-[0-9]{6})-p[1-9][0-9]*"
                             r"\.csv$")


class Classeur(Cas):
    """A workbook gone on with, the program's or one a spreadsheet saved;
    the workbook and the .csv of a counting that differ."""

    def test_gone_on_with_from_its_workbook(self):
        """comptage lot.xlsx, alone or beside its .csv: its eggs, then one
        more; Entree saves lot.csv and lot.xlsx again, which keeps the
        start of the first run in row 2."""
        oeufs = oeufs_de(7, 12)
        for seul in (True, False):
            with self.subTest(seul=seul):
                shutil.rmtree(self.dossier)
                os.mkdir(self.dossier)
                depart = self.creer(oeufs)
                if seul:
                    os.remove(os.path.join(self.dossier, "lot.csv"))
                r, lus, _ = self.reprendre(
                    "lot.xlsx", oeufs,
                    modele.session([(3, 1, 4)], "") + b"o\n")
                self.assertEqual(oeufs + [(3, 1, 4)], lus)
                self.assertEqual(modele.octets_fichier(lus),
                                 r.lire("lot.csv"))
                self.assertEqual(["lot.csv", "lot.xlsx"], r.fichiers())
                self.verifier_classeur(r.chemin("lot.xlsx"), lus, depart)
                # Nothing typed: the counting is unchanged in the workbook.
                r, _, ecrit = self.reprendre("lot.xlsx", lus, b"")
                self.assertIsNone(ecrit)

    def test_a_workbook_a_spreadsheet_wrote(self):
        """Saved again as Excel would (openpyxl: shared strings, no stored
        values), a count corrected: its eggs as corrected, and row 2 keeps
        "Repris le" with its date, in the 1904 date system too, and one past
        9999 none (this run's). A workbook of its own with the table on
        its first sheet and no date: "Repris le" with this run's start."""
        if not classeur.disponible():
            self.skipTest("openpyxl is missing")
        openpyxl = classeur.openpyxl
        oeufs = oeufs_de(8, 6)
        self.creer(oeufs)
        chemin = os.path.join(self.dossier, "lot.xlsx")
        wb = openpyxl.load_workbook(chemin)
        wb["Comptage"]["C7"] = 9  # egg 3's AV
        wb["Comptage"]["A2"] = "Repris le"
        wb["Comptage"]["B2"] = e2e.datetime.datetime(2026, 11, 3, 8, 15, 0)
        wb.save(chemin)
        os.remove(os.path.join(self.dossier, "lot.csv"))
        corrige = list(oeufs)
        corrige[2] = (oeufs[2][0], 9, oeufs[2][2])
        r, lus, _ = self.reprendre("lot.xlsx", corrige, b"0\no\n\no\n")
        self.assertEqual(modele.octets_fichier(corrige), r.lire("lot.csv"))
        quand = e2e.datetime.datetime(2026, 11, 3, 8, 15, 0)
        self.verifier_classeur(r.chemin("lot.xlsx"), corrige, (quand, quand),
                               repris=True)

        # Saved in the 1904 date system, its start is the same day; one
        # past the end of 9999 is no start: this run's, "Repris le".
        for epoque, date in [
                (openpyxl.utils.datetime.CALENDAR_MAC_1904, quand),
                (openpyxl.utils.datetime.CALENDAR_WINDOWS_1900,
                 2958465.99999999)]:
            with self.subTest(epoque=epoque):
                wb = openpyxl.load_workbook(chemin)
                wb.epoch = epoque
                wb["Comptage"]["B2"] = date
                wb.save(chemin)
                debut = e2e.datetime.datetime.fromtimestamp(int(time.time()))
                r, lus, _ = self.reprendre("lot.xlsx", corrige,
                                           b"0\no\n\no\n")
                self.verifier_classeur(
                    r.chemin("lot.xlsx"), corrige, (quand, quand)
                    if date == quand else (debut, e2e.datetime.datetime.now()),
                    repris=True)

        shutil.rmtree(self.dossier)
        os.mkdir(self.dossier)
        wb = openpyxl.Workbook()
        feuille = wb.active
        feuille.title = "Feuil1"
        feuille.append(["Œuf", "Stade œuf", "Cellules AV", "Cellules AR"])
        for n, o in enumerate(oeufs, 1):
            feuille.append([n] + list(o))
        feuille.append(["Moyennes pour les %d œufs" % len(oeufs)])
        wb.save(os.path.join(self.dossier, "autre.xlsx"))
        debut = e2e.datetime.datetime.fromtimestamp(int(time.time()))
        r, lus, _ = self.reprendre("autre.xlsx", oeufs, b"0\no\n\no\n")
        self.assertEqual(modele.octets_fichier(oeufs), r.lire("autre.csv"))
        self.verifier_classeur(r.chemin("autre.xlsx"), oeufs,
                               (debut, e2e.datetime.datetime.now()),
                               repris=True)

    def test_what_is_refused(self):
        """A comparison's workbook, a ZIP that is no workbook, a sheet of
        bad XML, a part over the cap, a sheet twice in the ZIP, a local
        header past its end: refused, status 2 and the usage line;
        a table that cannot be read: its line, status 1. Nothing written."""
        oeufs = oeufs_de(9, 5)
        self.creer(oeufs, "a")
        self.creer(oeufs_de(9, 3), "b")
        statut, sortie, _ = self.executer(["a.csv", "b.csv"], b"cmp\n")
        self.assertEqual(0, statut, sortie)
        bon = os.path.join(self.dossier, "a.xlsx")

        def refait(nom, change):
            with zipfile.ZipFile(bon) as z, zipfile.ZipFile(
                    os.path.join(self.dossier, nom), "w",
                    zipfile.ZIP_DEFLATED) as w:
                for info in z.infolist():
                    octets = change(info.filename, z.read(info))
                    if octets is not None:
                        w.writestr(info.filename, octets)

        refait("sans-classeur.xlsx",
               lambda n, o: None if n == "xl/workbook.xml" else o)
        refait("xml.xlsx", lambda n, o: o[:-20]
               if n == "xl/worksheets/sheet1.xml" else o)
        refait("enorme.xlsx", lambda n, o: o.replace(
            b"<sheetData>", b"<sheetData>" + b" " * (17 << 20))
            if n == "xl/worksheets/sheet1.xml" else o)
        # Its sheet twice, the second of other eggs: Calc reads that one.
        refait("double.xlsx", lambda n, o: o)
        with open(os.path.join(self.dossier, "b.xlsx"), "rb") as f:
            autre = zipfile.ZipFile(io.BytesIO(f.read())).read(
                "xl/worksheets/sheet1.xml")
        with zipfile.ZipFile(os.path.join(self.dossier, "double.xlsx"),
                             "a") as w:
            w.writestr("xl/worksheets/sheet1.xml", autre)
        # The sheet's local header past the end of the file.
        refait("decale.xlsx", lambda n, o: o)
        with open(os.path.join(self.dossier, "decale.xlsx"), "r+b") as f:
            octets = bytearray(f.read())
            with zipfile.ZipFile(io.BytesIO(bytes(octets))) as z:
                fiche = z.start_dir
                for info in z.infolist():
                    if info.filename == "xl/worksheets/sheet1.xml":
                        struct.pack_into("<I", octets, fiche + 42,
                                         len(octets) + 100)
                    fiche += 46 + sum(struct.unpack(
                        "<HHH", octets[fiche + 28:fiche + 34]))
            f.seek(0)
            f.write(octets)
        refait("trou.xlsx", lambda n, o: re.sub(
            rb'<row r="7".*?</row>', b"", o)
            if n == "xl/worksheets/sheet1.xml" else o)
        illisible = "ce classeur ne peut pas etre lu.\n"
        cas = [
            ("cmp.xlsx", 2, "", "c'est un classeur de comparaison ; donner "
             "les fichiers de ses comptages.\n"),
            ("sans-classeur.xlsx", 2, "", illisible),
            ("xml.xlsx", 2, "", illisible),
            ("enorme.xlsx", 2, "", illisible),
            ("double.xlsx", 2, "", illisible),
            ("decale.xlsx", 2, "", illisible),
            ("trou.xlsx", 1, "Le fichier trou.xlsx ne peut pas etre repris : "
             "ligne 8 : oeuf 3 attendu.\n", None),
        ]
        for nom, statut_attendu, sortie_attendue, erreur in cas:
            with self.subTest(nom=nom):
                avant = self.contenu()
                statut, sortie, erreurs = self.executer([nom], b"0\no\n")
                self.assertEqual(
                    (statut_attendu, sortie_attendue,
                     "" if erreur is None else
                     "comptage : %s : %s%s" % (nom, erreur, UTILISATION)),
                    (statut, sortie, erreurs))
                self.assertEqual(avant, self.contenu())
        # A workbook is one of the files compared, as its .csv would be.
        statut, sortie, _ = self.executer(["a.xlsx", "b.csv"], b"cmp2\n")
        self.assertEqual(0, statut, sortie)
        self.assertIn("a.xlsx : 5 oeufs\n", sortie)

    def test_a_document_type_is_refused(self):
        """A sheet or shared-strings part that declares a document type (an
        internal DTD, an entity, an external entity, a parameter entity,
        entities that expand into entities) is refused where it begins:
        status 2 and the usage line, nothing written, within seconds and,
        natively, in little memory."""
        self.creer([(3, 4, 5), (7, 0, 2), (7, 8, 1)], "bon")
        bon = os.path.join(self.dossier, "bon.xlsx")
        lol = b"".join(b'<!ENTITY l%d "%s">' % (k, b"&l%d;" % (k - 1) * 10)
                       for k in range(1, 10))
        types = [
            ("dtd", b"<!DOCTYPE worksheet [<!ELEMENT worksheet ANY>]>", b""),
            ("entite", b'<!DOCTYPE worksheet [<!ENTITY e "5">]>', b"&e;"),
            ("externe", b'<!DOCTYPE worksheet [<!ENTITY x SYSTEM '
             b'"file:///etc/passwd">]>', b"&x;"),
            ("parametre", b'<!DOCTYPE worksheet [<!ENTITY % p SYSTEM '
             b'"file:///etc/passwd"> %p;]>', b""),
            ("rires", b'<!DOCTYPE sst [<!ENTITY l0 "ha">' + lol + b"]>",
             b"&l9;"),
        ]
        for partie, balise in (("xl/worksheets/sheet1.xml", b"<v>"),
                               ("xl/sharedStrings.xml", b"<t>")):
            for genre, doctype, reference in types:
                nom = "%s-%s.xlsx" % (partie.split("/")[-1][:5], genre)
                with self.subTest(nom=nom):
                    with zipfile.ZipFile(bon) as z, zipfile.ZipFile(
                            os.path.join(self.dossier, nom), "w",
                            zipfile.ZIP_DEFLATED) as w:
                        for info in z.infolist():
                            octets = z.read(info)
                            if info.filename == partie:
                                fin = octets.index(b"?>") + 2
                                octets = (octets[:fin] + doctype +
                                          octets[fin:].replace(
                                              balise, balise + reference, 1))
                            w.writestr(info.filename, octets)
                    avant = self.contenu()
                    debut = time.monotonic()
                    statut, sortie, erreurs, memoire = self.mesurer([nom])
                    self.assertLess(time.monotonic() - debut, 10)
                    self.assertEqual(
                        (2, "", "comptage : %s : ce classeur ne peut pas etre "
                         "lu.\n%s" % (nom, UTILISATION)),
                        (statut, sortie, erreurs))
                    self.assertEqual(avant, self.contenu())
                    if memoire is not None:
                        self.assertLess(memoire, 20 << 20)

    def mesurer(self, args):
        """Runs the program as `executer` does, its input empty: (status,
        output, error output, its peak resident memory in bytes, None under
        an emulator, whose own memory it would be, for a build with the
        sanitizers, whose shadow memory it would count, or without GNU
        time). GNU time starts it: a child of this process would count the
        memory of the Python it was forked from."""
        if e2e.WINDOWS or len(e2e.COMMANDE) != 1 or \
                os.environ.get("COMPTAGE_SANITIZE") == "1" or \
                not os.access("/usr/bin/time", os.X_OK):
            return self.executer(args) + (None,)
        with tempfile.NamedTemporaryFile() as memoire:
            proc = subprocess.run(
                ["/usr/bin/time", "-q", "-f", "%M", "-o", memoire.name] +
                e2e.COMMANDE + list(args), stdin=subprocess.DEVNULL,
                cwd=self.dossier, stdout=subprocess.PIPE,
                stderr=subprocess.PIPE, timeout=60)
            return (proc.returncode, proc.stdout.decode("latin-1"),
                    proc.stderr.decode("latin-1"),
                    int(memoire.read().split()[-1]) * 1024)

    def test_a_workbook_of_fewer_eggs_differs(self):
        """lot.xlsx holds two eggs, lot.csv three beginning with them: the
        workbook is compared all the same, and said to lack egg 3; and a
        workbook of more eggs than its .csv."""
        trois = oeufs_de(8, 3)
        for csv, xlsx, liste in ((trois, trois[:2], "oeuf 3"),
                                 (trois[:2], trois, "oeuf 3")):
            with self.subTest(csv=len(csv), xlsx=len(xlsx)):
                shutil.rmtree(self.dossier)
                os.mkdir(self.dossier)
                self.creer(xlsx)
                self.ecrire("lot.csv", csv)
                _, sortie, _ = self.executer(["lot.csv"])
                self.assertIn("Le classeur lot.xlsx porte d'autres valeurs que "
                              "lot.csv (%s) : reprendre celui des deux qui "
                              "est juste.\n" % liste, sortie)

    def test_the_two_files_differ(self):
        """lot.xlsx corrected at eggs 3 and 17 beside lot.csv: going on with
        either says so before the Reprise line, and the replace question
        names the other file's values; a workbook beside that cannot be
        read is said, and named so in the question."""
        if not classeur.disponible():
            self.skipTest("openpyxl is missing")
        oeufs = oeufs_de(3, 20)
        disque = e2e.Dossier(self.dossier)
        xlsx, csv = (disque.chemin(n) for n in (b"lot.xlsx", b"lot.csv"))
        autres = ("Le classeur lot.xlsx porte d'autres valeurs que lot.csv "
                  "(oeufs 3, 17) : reprendre celui des deux qui est "
                  "juste.\n")
        for nom in ("lot.csv", "lot.xlsx"):
            with self.subTest(nom=nom):
                shutil.rmtree(self.dossier)
                os.mkdir(self.dossier)
                self.creer(oeufs)
                wb = classeur.openpyxl.load_workbook(
                    os.path.join(self.dossier, "lot.xlsx"))
                wb["Comptage"]["D7"] = 99
                wb["Comptage"]["B21"] = 12
                wb.save(os.path.join(self.dossier, "lot.xlsx"))
                # Marked read-only, the other file is compared all the same.
                lecture_seule = os.path.join(
                    self.dossier, "lot.xlsx" if nom == "lot.csv" else
                    "lot.csv")
                os.chmod(lecture_seule, 0o444)
                try:
                    _, sortie, _ = self.executer([nom])
                finally:
                    os.chmod(lecture_seule, 0o644)
                self.assertIn(autres, sortie)
                corrige = list(oeufs)
                corrige[2] = oeufs[2][:2] + (99,)
                corrige[16] = (12,) + oeufs[16][1:]
                deja, autre = ((oeufs, xlsx) if nom == "lot.csv"
                               else (corrige, csv))
                r, lus, _ = self.reprendre(
                    nom, deja, b"0\no\n\no\n",
                    plus={"avant": autres, "remarques": {
                        autre: " et porte d'autres valeurs (oeufs 3, 17)"}})
                self.assertEqual(modele.octets_fichier(deja),
                                 r.lire("lot.csv"))
        # Bytes that are no workbook, a workbook whose sheet declares a
        # document type, one whose sheet is twice in the ZIP.
        with zipfile.ZipFile(os.path.join(self.dossier, "lot.xlsx")) as z:
            parties = [(i.filename, z.read(i)) for i in z.infolist()]
        doctype = io.BytesIO()
        with zipfile.ZipFile(doctype, "w", zipfile.ZIP_DEFLATED) as w:
            for nom, octets in parties:
                if nom == "xl/worksheets/sheet1.xml":
                    fin = octets.index(b"?>") + 2
                    octets = (octets[:fin] + b'<!DOCTYPE worksheet [<!ENTITY'
                              b' x SYSTEM "file:///etc/passwd">]>' +
                              octets[fin:])
                w.writestr(nom, octets)
        # Its sheet twice, the second of other eggs.
        double = io.BytesIO()
        with zipfile.ZipFile(double, "w", zipfile.ZIP_DEFLATED) as w:
            for nom, octets in parties:
                w.writestr(nom, octets)
            w.writestr("xl/worksheets/sheet1.xml", dict(parties)[
                "xl/worksheets/sheet1.xml"].replace(b"<v>99</v>", b"<v>9</v>"))
        for abime in (b"abime", doctype.getvalue(), double.getvalue()):
            with open(os.path.join(self.dossier, "lot.xlsx"), "wb") as f:
                f.write(abime)
            self.reprendre("lot.csv", corrige, b"0\no\n\no\n", plus={
                "avant": "Le classeur lot.xlsx ne peut pas etre lu : il sera "
                         "remplace si ce comptage est enregistre sous "
                         "lot.csv.\n",
                "remarques": {xlsx: " et ne peut pas etre lu"}})


class Identite(Cas):
    """One counting, one identity: a run's recovery files are its own, a
    counting gone on with keeps its file, a saved file is one run's
    whatever name reaches it, and what a killed run left goes."""

    def attendre_dossier(self, attendus):
        """Waits, with a deadline, for the folder to hold the names
        `attendus` matches (a function of the sorted names): a killed run's
        files are let go by the system a moment after the kill (under
        wine, by its server)."""
        limite = time.monotonic() + 30
        while True:
            noms = sorted(os.listdir(self.dossier))
            if attendus(noms) or time.monotonic() > limite:
                return noms
            time.sleep(0.05)

    def secours(self):
        return sorted(n for n in os.listdir(self.dossier)
                      if e2e.SECOURS.match(n))

    @staticmethod
    def laisse_par_un_mort(noms):
        """Whether `noms` is what killed runs leave once the system has let
        their files go: on Linux their lock companions stay (the next run
        removes them); Windows deletes them."""
        return not e2e.WINDOWS or not [n for n in noms
                                       if n.endswith(".verrou")]

    def test_two_runs_started_in_one_second_are_two_countings(self):
        """Two windows started in one second, one egg in the first, three
        in the second beginning with the same egg, both killed: the next
        run offers both in turn, and taking one up leaves the other."""
        un = [(1, 0, 0)]
        trois = [(1, 0, 0), (2, 3, 3), (3, 1, 1)]
        for essai in range(20):  # until both start in the same second
            shutil.rmtree(self.dossier)
            os.mkdir(self.dossier)
            procs = [subprocess.Popen(
                e2e.COMMANDE, cwd=self.dossier, stdin=subprocess.PIPE,
                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
                for _ in range(2)]
            try:
                for proc, oeufs in zip(procs, [un, trois]):
                    proc.stdin.write(modele.session(oeufs, "", arret=False))
                    proc.stdin.flush()
                for proc, oeufs in zip(procs, [un, trois]):
                    self.attendre(proc, b"Oeuf: %d, Stade = "
                                  % (len(oeufs) + 1))
            finally:
                for proc in procs:
                    proc.kill()
                    proc.wait(timeout=60)
                    proc.stdin.close()
                    proc.stdout.close()
            noms = self.attendre_dossier(self.laisse_par_un_mort)
            secours = self.secours()
            self.assertEqual(2, len(secours), noms)
            dates = {SECOURS_NOUVEAU.match(n).group(1) for n in secours}
            if len(dates) == 1:
                break
        else:
            self.skipTest("no two runs started in the same second")
        contenus = {}
        for nom in secours:
            with open(os.path.join(self.dossier, nom), "rb") as f:
                contenus[nom] = modele.relire(f.read())
        self.assertEqual(sorted([un, trois]), sorted(contenus.values()))
        # The next run offers both, one after the other: n then o.
        statut, sortie, _ = self.executer([], b"n\no\n0\no\nf.csv\n")
        self.assertEqual(0, statut, sortie)
        offerts = re.findall(r"Reprendre le comptage de (\S+) \(", sortie)
        self.assertEqual(sorted(secours), sorted(offerts), sortie)
        pris, garde = offerts[1], offerts[0]
        with open(os.path.join(self.dossier, "f.csv"), "rb") as f:
            self.assertEqual(modele.octets_fichier(contenus[pris]), f.read())
        self.assertEqual([garde], self.secours())
        # And the other one, the run after.
        statut, sortie, _ = self.executer([], b"o\n0\no\ng.csv\n")
        self.assertEqual(0, statut, sortie)
        with open(os.path.join(self.dossier, "g.csv"), "rb") as f:
            self.assertEqual(modele.octets_fichier(contenus[garde]), f.read())
        self.assertEqual([], self.secours())

    def test_a_counting_gone_on_with_keeps_its_file(self):
        """comptage bon.csv killed after egg 11: comptage bon.csv offers the
        11 eggs, and Entree saves them in bon.csv; n goes on from the saved
        10 and keeps the recovery file; a run without argument offers the
        same counting naming bon.csv, and saves it there."""
        oeufs = oeufs_de(5, 12)
        chemin = e2e.Dossier(self.dossier).chemin(b"bon.csv").decode(
            "latin-1")
        for cas in ["o", "n", "sans argument"]:
            with self.subTest(cas=cas):
                shutil.rmtree(self.dossier)
                os.mkdir(self.dossier)
                self.ecrire("bon.csv", oeufs[:10])
                self.tuer(["bon.csv"],
                                    modele.session(oeufs[10:11], "",
                                                   arret=False),
                                    b"Oeuf: 12, Stade = ")
                noms = self.attendre_dossier(self.laisse_par_un_mort)
                secours = self.secours()
                self.assertEqual(1, len(secours), noms)
                # The file, and the workbook's row 2: gone on with from a
                # .csv, "Repris le" the killed run's start, its identity's.
                quand = re.match(r"comptage-secours-(\d{8}-\d{6})-p",
                                 secours[0]).group(1)
                # The offer says it was taken up again at the killed run's
                # start, and where it stopped.
                question = (
                    "Reprendre le comptage de %s (11 oeufs)\nRepris le "
                    "%s/%s/%s a %s:%s ; dernier oeuf, le 11 : stade %d, "
                    "cellules AV %d, AR %d.\n(n pour non, o pour oui) ?  "
                    % ((chemin, quand[6:8], quand[4:6], quand[:4],
                        quand[9:11], quand[11:13]) + oeufs[10]))
                with open(os.path.join(self.dossier,
                                       secours[0] + ".origine"), "rb") as f:
                    self.assertEqual(chemin.encode("latin-1") + b"\n" +
                                     b"repris " + quand.encode() + b"\n",
                                     f.read().replace(b"\r\n", b"\n"))
                if cas == "n":
                    entree = (b"n\n" + modele.session(oeufs[10:12], "")
                              + b"o\n")
                    statut, sortie, _ = self.executer(["bon.csv"], entree)
                    self.assertIn(question + "\nLe fichier de secours %s est "
                                  "garde.\nReprise du comptage de bon.csv : "
                                  "10 oeufs deja saisis.\n" % secours[0],
                                  sortie)
                    self.assertEqual(0, statut, sortie)
                    self.assertEqual(sorted(["bon.csv", "bon.xlsx",
                                             secours[0],
                                             secours[0] + ".origine"]),
                                     self.attendre_dossier(
                                         lambda n: len(n) == 4))
                    continue
                args = ["bon.csv"] if cas == "o" else []
                statut, sortie, _ = self.executer(args, b"o\n0\no\n\no\n")
                self.assertEqual(0, statut, sortie)
                self.assertIn("Comptage interrompu garde dans le fichier %s"
                              "\n\n%s\nReprise du comptage de %s : 11 oeufs "
                              "deja saisis.\n" % (secours[0], question,
                                                  secours[0]), sortie)
                self.assertIn("pour enregistrement du comptage (Entree : %s)"
                              " : \n\n" % chemin, sortie)
                with open(os.path.join(self.dossier, "bon.csv"), "rb") as f:
                    self.assertEqual(modele.octets_fichier(oeufs[:11]),
                                     f.read())
                self.assertEqual(["bon.csv", "bon.xlsx"],
                                 self.attendre_dossier(lambda n: len(n) == 2))
                # Taken up after the crash, it keeps that start.
                tue = e2e.datetime.datetime.strptime(quand, "%Y%m%d-%H%M%S")
                self.verifier_classeur(os.path.join(self.dossier, "bon.xlsx"),
                                       oeufs[:11], (tue, tue), repris=True)

    def test_a_take_up_never_undoes_what_was_saved_since(self):
        """lot.csv (2 eggs) gone on with, egg 3 typed, the window killed;
        then eggs 3 and 4 saved in lot.csv, or egg 1 corrected in lot.xlsx,
        or the recovery file's .origine naming notes.csv, a text: a run
        without argument, answered as usual (o, stop, Entree, o), says the
        file changed, takes the eggs up as a counting of their own, and
        leaves lot.csv, lot.xlsx and notes.csv as they were."""
        if not classeur.disponible():
            self.skipTest("openpyxl is missing")
        oeufs = oeufs_de(4, 4)
        disque = e2e.Dossier(self.dossier)
        for cas in ["oeufs enregistres", "correction", "origine posee"]:
            with self.subTest(cas=cas):
                shutil.rmtree(self.dossier)
                os.mkdir(self.dossier)
                self.creer(oeufs[:2])
                self.tuer(["lot.csv"],
                          modele.session(oeufs[2:3], "", arret=False),
                          b"Oeuf: 4, Stade = ")
                self.attendre_dossier(self.laisse_par_un_mort)
                secours = self.secours()
                self.assertEqual(1, len(secours))
                change = disque.chemin(b"lot.csv")
                if cas == "oeufs enregistres":
                    statut, sortie, _ = self.executer(
                        ["lot.csv"], b"n\n" +
                        modele.session(oeufs[2:4], "") + b"o\n")
                    self.assertEqual(0, statut, sortie)
                elif cas == "correction":
                    wb = classeur.openpyxl.load_workbook(
                        os.path.join(self.dossier, "lot.xlsx"))
                    wb["Comptage"]["C5"] = 99
                    wb.save(os.path.join(self.dossier, "lot.xlsx"))
                    change = disque.chemin(b"lot.xlsx")
                else:
                    notes = os.path.join(self.dossier, "notes.csv")
                    with open(notes, "wb") as f:
                        f.write(b"des notes\n")
                    change = disque.chemin(b"notes.csv")
                    with open(os.path.join(self.dossier,
                                           secours[0] + ".origine"),
                              "wb") as f:
                        f.write(change + b"\nrepris 20261216-090000\n")
                avant = self.contenu()
                statut, sortie, _ = self.executer([], b"o\n0\no\n\no\n")
                self.assertEqual(0, statut, sortie)
                self.assertIn(
                    "Comptage interrompu garde dans le fichier %s\n\nLe "
                    "fichier %s a change depuis : ce comptage ne le continue "
                    "plus.\nReprendre le comptage de %s (3 oeufs)\n"
                    % (secours[0], change.decode("latin-1"), secours[0]),
                    sortie)
                self.assertNotIn("(Entree :", sortie)
                apres = self.contenu()
                for nom in ("lot.csv", "lot.xlsx", "notes.csv"):
                    self.assertEqual(avant.get(nom), apres.get(nom), nom)
                # The taken-up eggs, under the name typed.
                self.assertEqual(modele.octets_fichier(oeufs[:3]), apres["o"])
                self.assertEqual([], self.secours())

    def test_a_counting_gone_on_with_through_a_link_is_offered(self):
        """comptage lien.csv (a symbolic link to bon.csv) killed after egg
        3; comptage bon.csv offers that counting, however its companion
        names the file, and Entree saves it in bon.csv; and the other way
        round."""
        if e2e.WINDOWS:
            self.skipTest("Linux's symbolic links")
        oeufs = oeufs_de(6, 3)
        for tue, repris in (("lien.csv", "bon.csv"), ("bon.csv", "lien.csv")):
            with self.subTest(tue=tue):
                shutil.rmtree(self.dossier)
                os.mkdir(self.dossier)
                self.ecrire("bon.csv", oeufs[:2])
                os.symlink("bon.csv", os.path.join(self.dossier, "lien.csv"))
                self.tuer([tue], modele.session(oeufs[2:3], "", arret=False),
                          b"Oeuf: 4, Stade = ")
                self.attendre_dossier(self.laisse_par_un_mort)
                self.assertEqual(1, len(self.secours()))
                statut, sortie, _ = self.executer([repris], b"o\n0\no\n\no\n")
                self.assertEqual(0, statut, sortie)
                self.assertIn("Reprendre le comptage de %s (3 oeufs)"
                              % os.path.join(self.dossier, tue), sortie)
                with open(os.path.join(self.dossier, "bon.csv"), "rb") as f:
                    self.assertEqual(modele.octets_fichier(oeufs), f.read())
                self.assertTrue(os.path.islink(
                    os.path.join(self.dossier, "lien.csv")))
                self.assertEqual([], self.secours())

    def test_one_file_one_run_whatever_its_name(self):
        """While one run goes on with lot.csv, a second naming the same
        file by another name is refused: ./lot.csv, a symbolic and a hard
        link, a folder reached through a link; under Windows another
        case."""
        os.mkdir(os.path.join(self.dossier, "data"))
        self.ecrire(os.path.join("data", "lot.csv"), oeufs_de(3, 2))
        noms = ["data/lot.csv", "./data/lot.csv", "data/../data/lot.csv"]
        if e2e.WINDOWS:
            noms.append("DATA/LOT.CSV")
        else:
            os.symlink(os.path.join("data", "lot.csv"),
                       os.path.join(self.dossier, "lien.csv"))
            os.link(os.path.join(self.dossier, "data", "lot.csv"),
                    os.path.join(self.dossier, "dur.csv"))
            os.symlink("data", os.path.join(self.dossier, "ici"))
            noms += ["lien.csv", "dur.csv", "ici/lot.csv"]
        for premier_nom in ["data/lot.csv"] + ([] if e2e.WINDOWS
                                               else ["lien.csv", "dur.csv"]):
            premier = subprocess.Popen(
                e2e.COMMANDE + [premier_nom], cwd=self.dossier,
                stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                stderr=subprocess.DEVNULL)
            try:
                # Waits at the name prompt, holding the file.
                premier.stdin.write(b"0\no\n")
                premier.stdin.flush()
                self.attendre(premier, b"pour enregistrement du comptage")
                avant = self.contenu()
                for nom in noms:
                    with self.subTest(premier=premier_nom, nom=nom):
                        statut, sortie, erreurs = self.executer([nom],
                                                                b"0\no\n\n")
                        self.assertEqual((2, ""), (statut, sortie))
                        self.assertEqual(
                            "comptage : %s : ce comptage est ouvert dans "
                            "une autre fenetre.\n" % nom + UTILISATION,
                            erreurs)
                        self.assertEqual(avant, self.contenu())
                premier.communicate(b"\no\n", timeout=60)
                self.assertEqual(0, premier.returncode)
            finally:
                premier.kill()
                premier.wait(timeout=60)

    def autre_dossier_temporaire(self, args):
        """The command that runs the program with `args` in a temporary
        folder of its own, as another user of the machine or another
        machine on a shared folder would, and that folder."""
        autre = tempfile.mkdtemp(prefix="comptage-autre-temp-", dir=e2e.RAM)
        self.addCleanup(shutil.rmtree, autre, ignore_errors=True)
        if not e2e.WINDOWS:
            return e2e.COMMANDE + args, dict(os.environ, TMPDIR=autre,
                                             TEMP=autre, TMP=autre)
        # Wine keeps TEMP and TMP from the prefix's registry and ignores
        # those of the Unix environment (wine 8), and HKCU\Environment is
        # the whole prefix's, read by every test running beside this one:
        # cmd sets them in the Windows environment that the program
        # inherits, as Windows documents. This relies on wine's cmd.
        windows = "Z:" + autre.replace("/", "\\")
        programme = "Z:" + os.path.abspath(e2e.COMMANDE[-1]).replace("/", "\\")
        self.assertNotIn(" ", programme + windows)  # cmd would need quotes
        return (e2e.COMMANDE[:-1] + [
            "cmd", "/c", "set TEMP=%s&& set TMP=%s&& %s %s"
            % (windows, windows, programme, " ".join(args))], None)

    def test_one_file_one_run_whatever_its_temporary_folder(self):
        """While one run goes on with lot.csv, a second started with
        another temporary folder is refused; once the first is killed, the
        second goes on with the file and saves it."""
        self.ecrire("lot.csv", oeufs_de(3, 2))
        commande, env = self.autre_dossier_temporaire(["lot.csv"])

        def second(entree):
            proc = subprocess.run(commande, input=entree, cwd=self.dossier,
                                  env=env, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, timeout=60)
            erreurs = proc.stderr.replace(b"\r\n", b"\n")
            if b"comptage :" in erreurs:  # wine's own words first, if any
                erreurs = erreurs[erreurs.find(b"comptage :"):]
            return (proc.returncode, proc.stdout.decode("latin-1"),
                    erreurs.decode("latin-1"))

        premier = subprocess.Popen(e2e.COMMANDE + ["lot.csv"],
                                   cwd=self.dossier, stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL)
        try:
            self.attendre(premier, b"Oeuf: 3, Stade = ")
            avant = self.contenu()
            self.assertEqual(
                (2, "", "comptage : lot.csv : ce comptage est ouvert dans "
                 "une autre fenetre.\n" + UTILISATION), second(b"0\no\n\n"))
            self.assertEqual(avant, self.contenu())
        finally:
            premier.kill()
            premier.wait(timeout=60)
            premier.stdout.close()
            premier.stdin.close()
        # The system lets the killed run's lock go a moment after the kill
        # (under wine, its server): waited for, with a deadline. A refused
        # run writes nothing.
        limite = time.monotonic() + 30
        while True:
            statut, sortie, erreurs = second(b"4\n5\n6\no\n0\no\n\no\n")
            if statut != 2 or time.monotonic() > limite:
                break
            time.sleep(0.05)
        self.assertEqual(0, statut, sortie + erreurs)
        with open(os.path.join(self.dossier, "lot.csv"), "rb") as f:
            self.assertEqual(
                modele.octets_fichier(oeufs_de(3, 2) + [(4, 5, 6)]), f.read())
        self.assertEqual(["lot.csv", "lot.xlsx"],
                         sorted(os.listdir(self.dossier)))

    def test_what_a_killed_run_left_goes_once_its_counting_is_saved(self):
        """A killed run's workbook folder holding a file of the library's
        own, and its next egg's temporary file beside its recovery file:
        the next run takes the counting up (the temporary file's eggs, the
        most) and saves it; nothing else is left."""
        oeufs = oeufs_de(7, 4)
        identite = "20261214-090000-p77"
        secours = "comptage-secours-%s.csv" % identite
        with open(os.path.join(self.dossier, secours), "wb") as f:
            f.write(modele.octets_fichier(oeufs[:3]))
        suivant = "comptage-temporaire-77-1-%s.tmp" % identite
        with open(os.path.join(self.dossier, suivant), "wb") as f:
            f.write(modele.octets_fichier(oeufs))
        classeur_mort = os.path.join(self.dossier, "comptage-temporaire-78-d1")
        os.mkdir(classeur_mort)
        for nom in ["tmp.AbC123", "classeur.tmp"]:
            with open(os.path.join(classeur_mort, nom), "wb") as f:
                f.write(b"PK")
        statut, sortie, _ = self.executer([], b"o\n0\no\nf.csv\n")
        self.assertEqual(0, statut, sortie)
        self.assertIn("Reprendre le comptage de %s (4 oeufs)" % suivant,
                      sortie)
        with open(os.path.join(self.dossier, "f.csv"), "rb") as f:
            self.assertEqual(modele.octets_fichier(oeufs), f.read())
        self.assertEqual(["f.csv", "f.xlsx"], sorted(os.listdir(self.dossier)))

    def test_names_of_any_bytes_are_compared_at_once(self):
        """A copy of a counting named without .csv whose last bytes start
        inside a character, an accented name, an apostrophe, a Latin-1
        name: compared within seconds, one sheet each; and 20 such."""
        noms = ["a.csv", "é123", "essai-été", "lot d'essai.csv"]
        if not e2e.WINDOWS:
            noms += [b"lot-\xe9", b"coup\xc3"]
        for i, nom in enumerate(noms):
            chemin = os.path.join(os.fsencode(self.dossier),
                                  os.fsencode(nom))
            with open(chemin, "wb") as f:
                f.write(modele.octets_fichier(oeufs_de(i, 3)))
        debut = time.monotonic()
        statut, sortie, erreurs = self.executer(noms, b"c\n", timeout=30)
        self.assertEqual(0, statut, sortie + erreurs)
        self.assertLess(time.monotonic() - debut, 20)
        if classeur.disponible():
            lu, _ = classeur.cellules(os.path.join(self.dossier, "c.xlsx"))
            self.assertEqual(len(noms) + 2, len(lu))
            self.assertIn("lot d_essai", lu)
        # Twenty files of such names, each another file.
        tous = [os.fsencode(noms[1 + i % (len(noms) - 1)]) + b"-%d" % i
                for i in range(20)]
        for i, nom in enumerate(tous):
            with open(os.path.join(os.fsencode(self.dossier), nom), "wb") as f:
                f.write(modele.octets_fichier(oeufs_de(i, 3)))
        statut, sortie, erreurs = self.executer(tous, b"d\n", timeout=30)
        self.assertEqual(0, statut, sortie + erreurs)


if __name__ == "__main__":
    args = sys.argv[1:]
    fin = args.index("--") if "--" in args else len(args)
    e2e.COMMANDE = [args[0]] if fin == 1 else args[1:fin] + [args[0]]
    e2e.WINDOWS = args[0].lower().endswith(".exe")
    unittest.main(argv=[sys.argv[0]] + args[fin + 1:], verbosity=2)
