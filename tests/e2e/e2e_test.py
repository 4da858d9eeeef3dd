"""End-to-end tests: the real comptage binary on piped input, in a temporary
directory, its console and its file compared byte for byte.

Usage: e2e_test.py PROGRAM [EMULATOR ...] [-- unittest options]
A Windows build runs through its emulator (wine). The file's bytes are
compared as they are; what Windows itself does differently is allowed for:
its console turns LF into CR LF, its text-mode input ends at a Ctrl-Z byte,
and it stores a typed name under its own rules (ANSI code page, trailing
dots and spaces dropped).
"""

import functools
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import modele  # noqa: E402

ICI = os.path.dirname(os.path.abspath(__file__))
COMMANDE = []
WINDOWS = False
# The program syncs its recovery file to the disk after every egg: the
# test folders live in memory, where that costs nothing.
RAM = "/dev/shm" if os.access("/dev/shm", os.W_OK) else None
SECOURS = re.compile(r"comptage-secours-[0-9]{8}-[0-9]{6}(-[1-9][0-9]*)?"
                     r"\.csv$")


class Execution:
    def __init__(self, dossier, proc):
        self.dossier = dossier
        self.statut = proc.returncode
        out = proc.stdout
        if WINDOWS:
            out = out.replace(b"\r\n", b"\n")
        self.console = out.decode("latin-1")

    def lire(self, nom):
        """The bytes of the file typed as `nom` (str or bytes)."""
        nom = os.fsencode(nom)
        if WINDOWS:
            nom = nom_windows(nom).rstrip(". ").encode("utf-8")
        with open(os.path.join(os.fsencode(self.dossier), nom), "rb") as f:
            return f.read()

    def fichiers(self):
        return sorted(os.listdir(self.dossier))

    def secours(self):
        return [f for f in self.fichiers() if SECOURS.match(f)]


def nom_windows(nom):
    """The name Windows reads in piped bytes: the ANSI code page, 1252,
    whose five unassigned bytes stand for the code points of the same
    value."""
    return "".join(bytes([b]).decode("cp1252", "replace")
                   if b not in b"\x81\x8d\x8f\x90\x9d" else chr(b)
                   for b in nom)


def sans_fichier(dossier, nom):
    """True when the system gives no file for the name `nom` (bytes) typed
    in `dossier`: a folder on the way is missing, the name is a folder or
    a device whose writes fail, or Windows forbids it."""
    if WINDOWS:
        texte = nom_windows(nom)
        if any(c in '<>:"|?*' or ord(c) < 32 for c in texte):
            return True
        nom = texte.replace("\\", "/").rstrip(". ").encode("utf-8")
        if not nom or nom.endswith(b"/"):
            return True
    elif nom == b"/dev/full":
        return True
    chemin = os.path.join(os.fsencode(dossier), nom)
    return (not os.path.isdir(os.path.dirname(chemin))
            or os.path.isdir(chemin))


def tape(entree):
    """What the program reads of the bytes `entree` sent to its input."""
    return entree.split(b"\x1a")[0] if WINDOWS else entree


class Cas(unittest.TestCase):
    def setUp(self):
        self.dossier = tempfile.mkdtemp(prefix="comptage-e2e-", dir=RAM)

    def tearDown(self):
        shutil.rmtree(self.dossier, ignore_errors=True)

    def lancer(self, entree, dossier=None):
        dossier = dossier or self.dossier
        proc = subprocess.run(COMMANDE, input=entree, cwd=dossier,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=60)
        return Execution(dossier, proc)

    def verifier(self, entree, dossier=None, echoue=None):
        """Runs `entree` and checks everything against the model: the
        console, the status, the file, and the recovery file, which stays
        only when no file was written and then holds every egg. That
        recovery file is then removed."""
        dossier = dossier or self.dossier
        avant = [f for f in os.listdir(dossier) if SECOURS.match(f)]
        r = self.lancer(entree, dossier)
        console, oeufs, nom = modele.executer(
            tape(entree), echoue or functools.partial(sans_fichier, dossier),
            avant)
        self.assertEqual(console, r.console, entree)
        nouveaux = [f for f in r.secours() if f not in avant]
        if nom is None:
            self.assertEqual(1, r.statut, entree)
            self.assertEqual(1 if oeufs else 0, len(nouveaux), entree)
            for f in nouveaux:
                with open(os.path.join(dossier, f), "rb") as lu:
                    self.assertEqual(modele.octets_fichier(oeufs), lu.read())
                os.remove(os.path.join(dossier, f))
        else:
            self.assertEqual(0, r.statut, entree)
            self.assertEqual(modele.octets_fichier(oeufs),
                             r.lire(nom), entree)
            self.assertEqual([], nouveaux, entree)
        self.assertEqual([], [f for f in r.fichiers()
                              if f.startswith("comptage-temporaire-")])
        return r, oeufs


EXEMPLE = modele.EXEMPLE


class Sessions(Cas):
    def test_worked_example_matches_the_reference_file(self):
        r, _ = self.verifier(modele.session(EXEMPLE, "essai.csv"))
        with open(os.path.join(ICI, "..", "..", "docs", "exemple.csv"),
                  "rb") as f:
            self.assertEqual(f.read(), r.lire("essai.csv"))
        self.assertEqual(["essai.csv"], r.fichiers())

    def test_typed_sessions(self):
        cas = [
            b"0\no\nvide.csv\n",                      # no egg
            b"-1\no\nvide.csv\n",                     # any stage <= 0 stops
            b"1\n2\n3\nnon\n0\no\nf.csv\n",           # "non" chain
            b"1\n2\n3\noui\nn\n4\n5\n6\no\n0\no\nf.csv\n",  # "oui"
            b"0\nnon\nf.csv\n",                       # "non" to a stop
            b"0\nn\n2\n1\n1\no\n0\no\nf.csv\n",       # refused stop
            b"\n\n3\n\n4\n5\nxyz\nN\n3\n4\n6\nO\n0\nO\nf.csv\n",
            b"1\r\n2\r\n3\r\no\r\n0\r\no\r\nwin.csv\r\n",  # CR LF typed
            b"2\n99999999999\n-5\no\n0\no\nf.csv\n",  # overflow keeps 0
            b"13\n1\n1\no\n2\n-3\n0\no\n13\n0\n0\no\n0\no\nf.csv\n",
            b"1 2 3 o 0 o f.csv",                      # all on one line
            b"5\n1\n1\no\n",                           # input ends: "data"
            b"",                                       # nothing typed at all
        ]
        for entree in cas:
            with self.subTest(entree=entree):
                shutil.rmtree(self.dossier)
                os.mkdir(self.dossier)
                self.verifier(entree)

    def test_answers_do_what_was_typed(self):
        """Whole words answer with their first letter; what a failed read
        leaves never answers: each session records exactly these eggs."""
        cas = [
            # "non" at the stop question: the same egg is asked again.
            (b"2\n1\n1\no\n0\nnon\n3\n4\n5\no\n0\no\nf.csv\n",
             [(2, 1, 1), (3, 4, 5)]),
            # "oui" at the stop question: then the name is asked and typed.
            (b"2\n1\n1\no\n0\noui\nf.csv\n", [(2, 1, 1)]),
            # "non" then "o" at a summary: the o answers nothing.
            (b"2\n1\n1\nnon\no\nn\n3\n4\n5\no\n0\no\nf.csv\n",
             [(3, 4, 5)]),
            # "oui" at a summary, then the next egg typed normally.
            (b"2\n1\n1\noui\n3\n4\n5\no\n0\no\nf.csv\n",
             [(2, 1, 1), (3, 4, 5)]),
            # "o" typed as a stage: kept values shown, the operator's own n.
            (b"2\n1\n1\no\no\nn\n6\n7\n8\no\n0\no\nf.csv\n",
             [(2, 1, 1), (6, 7, 8)]),
        ]
        for entree, oeufs in cas:
            with self.subTest(entree=entree):
                shutil.rmtree(self.dossier)
                os.mkdir(self.dossier)
                r, stockes = self.verifier(entree)
                self.assertEqual(oeufs, stockes)
                self.assertEqual(["f.csv"], r.fichiers())

    def test_hundred_eggs_end_entry_without_the_stop(self):
        oeufs = [(n % 15 + 1, n * 3, -n) for n in range(1, 101)]
        # No stop after the 100th: the next word is the file name.
        r, stockes = self.verifier(modele.session(oeufs, "cent.csv", False))
        self.assertEqual(oeufs, stockes)
        self.assertNotIn("Fin de la saisie", r.console)
        self.assertTrue(r.console.endswith(
            "100,\t11,\t300,\t-100\n\nDonner le nom du fichier (avec "
            "extension .csv)\npour enregistrement du comptage : \n\n"))


class Robustesse(Cas):
    """Long pastes and odd bytes reach the same end as the model."""

    def test_long_pastes_and_odd_bytes(self):
        mega = 1000 * 1000
        cas = [
            b"x" * mega + b"\nn\n2\n1\n1\no\n0\no\nf.csv\n",  # at a number
            b" \n\t\r" * (mega // 4) + b"2\n1\n1\no\n0\no\nf.csv\n",
            b"2\n" + b"9" * mega + b"\n5\no\n0\no\nf.csv\n",    # huge number
            b"2\n" + b"0" * mega + b"7\n5\no\n0\no\nf.csv\n",   # leading zeros
            b"3\n4\n5\n" + b"yes!" * (mega // 4) + b"o\n0\no\nf.csv\n",
            bytes(range(256)) * 4 + b"\n0\no\nf.csv\n",         # every byte
            b"0\no\n" + b"\xff" * 300 + b"\n",                   # long odd name
        ]
        for entree in cas:
            with self.subTest(entree=entree[:30]):
                shutil.rmtree(self.dossier)
                os.mkdir(self.dossier)
                self.verifier(entree)


class Fichiers(Cas):
    def test_existing_file_is_replaced(self):
        with open(os.path.join(self.dossier, "f.csv"), "wb") as f:
            f.write(b"x" * 100000)
        r, _ = self.verifier(modele.session([(2, 1, 1)], "f.csv"))
        self.assertEqual(modele.octets_fichier([(2, 1, 1)]), r.lire("f.csv"))

    def test_name_with_a_path(self):
        os.mkdir(os.path.join(self.dossier, "sous"))
        r, _ = self.verifier(modele.session(EXEMPLE, "sous/f.csv"))
        self.assertEqual(modele.octets_fichier(EXEMPLE), r.lire("sous/f.csv"))

    def test_a_name_that_gives_no_file_is_asked_again(self):
        os.mkdir(os.path.join(self.dossier, "dossier"))
        mauvais = ["absent/f.csv", "dossier", "n" * 256, "a\0b"]
        mauvais += ["a:b.csv", "x?.csv"] if WINDOWS else ["/dev/full"]
        cas = [[nom] for nom in mauvais] + [mauvais[:3]]
        for noms in cas:
            with self.subTest(noms=[n[:20] for n in noms]):
                entree = modele.session(EXEMPLE, "\n".join(noms + ["f.csv"]))
                r, _ = self.verifier(entree)
                self.assertEqual(0, r.statut)
                self.assertEqual(len(noms), r.console.count(
                    "Le comptage n'est pas perdu : donner un autre nom.\n"))
                self.assertEqual(["dossier", "f.csv"], r.fichiers())
                os.remove(os.path.join(self.dossier, "f.csv"))

    def test_a_bad_name_then_the_end_of_the_input_gives_status_1(self):
        for nom in ["absent/f.csv", "n" * 256]:
            with self.subTest(nom=nom[:20]):
                r, _ = self.verifier(modele.session(EXEMPLE, nom))
                self.assertEqual(1, r.statut)
                self.assertEqual([], r.fichiers())  # its recovery removed
                self.assertTrue(r.console.endswith(
                    "donner un autre nom.\n" + modele.INVITE_NOM + "\n\n"))

    def test_long_name_is_refused_whole(self):
        # 255 characters are accepted, 256 are not; the word is consumed.
        r, _ = self.verifier(modele.session(EXEMPLE, "a" * 251 + ".csv"))
        self.assertEqual(0, r.statut)
        os.remove(os.path.join(self.dossier, "a" * 251 + ".csv"))
        r, _ = self.verifier(modele.session(EXEMPLE, "b" * 252 + ".csv ok\nok"))
        self.assertEqual(["ok"], r.fichiers())

    def test_the_name_is_the_line_typed(self):
        os.mkdir(os.path.join(self.dossier, "mes comptages"))
        cas = [
            ("mon comptage.csv", "mon comptage.csv"),
            ("  mes comptages/15 dec.csv \t", "mes comptages/15 dec.csv"),
            # A refused name's second word is not taken as the next name.
            ("absent/f.csv g.csv\nh.csv", "h.csv"),
        ]
        for tape_, nom in cas:
            with self.subTest(nom=tape_):
                r, _ = self.verifier(modele.session(EXEMPLE, tape_))
                self.assertEqual(0, r.statut)
                self.assertEqual(modele.octets_fichier(EXEMPLE), r.lire(nom))
                os.remove(os.path.join(self.dossier, nom))
                self.assertEqual(["mes comptages"], r.fichiers())


class Coupures(Cas):
    """Every cut of the input: the run ends, and the file holds exactly the
    records confirmed before the cut; status 1, and no file, only when the
    input ends at a prompt that follows a name that gave no file."""

    def couper(self, entree):
        echoue = functools.partial(sans_fichier, self.dossier)
        for i in range(len(entree) + 1):
            prefixe = entree[:i]
            r = self.lancer(prefixe)
            _, oeufs, nom = modele.executer(prefixe, echoue)
            if nom is None:
                # No file: the recovery file keeps every egg.
                self.assertEqual(1, r.statut, prefixe)
                self.assertEqual(r.secours(), r.fichiers(), prefixe)
                self.assertEqual(1 if oeufs else 0, len(r.secours()), prefixe)
                for f in r.secours():
                    with open(os.path.join(self.dossier, f), "rb") as lu:
                        self.assertEqual(modele.octets_fichier(oeufs),
                                         lu.read(), prefixe)
            else:
                self.assertEqual(0, r.statut, prefixe)
                self.assertEqual(modele.octets_fichier(oeufs),
                                 r.lire(nom), prefixe)
                self.assertEqual(1, len(r.fichiers()), prefixe)
            for f in os.listdir(self.dossier):
                os.remove(os.path.join(self.dossier, f))

    def test_every_cut_of_short_sessions(self):
        self.couper(b"1\n2\n3\nnon\n0\nn\n4\n-5\n6\no\n0\no\nf.csv\n")
        self.couper(b"12\r\n100\r\n0\r\noui\r\n-3\r\no\r\nf.csv\r\n")
        # Whole-word answers, a letter for a stage, a name with spaces.
        self.couper(b"2\n1\n1\noui\n0\nnon\no\nn\n3\n4\n5\nok\n"
                    b"0\noui\nabsent/f x.csv y\nmon f.csv\n")
        # Names that give no file before a good one.
        self.couper(b"2\n1\n1\no\n0\no\nabsent/f.csv\na\0b\n\n"
                    b"absent/g\ng.csv\n")

    def test_every_cut_of_a_hundred_egg_session(self):
        oeufs = [(n % 13 + 1, n, n % 4) for n in range(1, 101)]
        entree = modele.session(oeufs, "f.csv", False)
        self.couper(entree)
        # The records confirmed before each cut, counted from the bytes.
        self.assertEqual(100, entree.count(b"o"))


class Aleatoire(Cas):
    """Random keystrokes, compared with the model run for run."""

    MORCEAUX = [b"0", b"1", b"7", b"12", b"13", b"-", b"+", b"-1", b"o",
                b"O", b"n", b"N", b"non", b"oui", b"x", b" ", b"\n", b"\r\n",
                b"\t", b"99999999999", b"2147483647", b"-2147483648", b"\0",
                b"\xe9", b".csv"]

    def test_random_inputs_match_the_model(self):
        gen = random.Random(20261215)
        tours = 40 if WINDOWS else 400
        for _ in range(tours):
            entree = b"".join(gen.choice(self.MORCEAUX)
                              for _ in range(gen.randint(0, 120)))
            with self.subTest(entree=entree):
                shutil.rmtree(self.dossier)
                os.mkdir(self.dossier)
                self.verifier(entree)


if __name__ == "__main__":
    args = sys.argv[1:]
    fin = args.index("--") if "--" in args else len(args)
    COMMANDE = [args[0]] if fin == 1 else args[1:fin] + [args[0]]
    WINDOWS = args[0].lower().endswith(".exe")
    unittest.main(argv=[sys.argv[0]] + args[fin + 1:], verbosity=2)
