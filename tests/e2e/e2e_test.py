"""End-to-end tests: the real comptage binary on piped input, in a temporary
directory, its console and its file compared byte for byte.

Usage: e2e_test.py PROGRAM [EMULATOR ...] [-- unittest options]
A Windows build runs through its emulator (wine). The file's bytes are
compared as they are; what Windows itself does differently is allowed for:
its console turns LF into CR LF, its text-mode input ends at a Ctrl-Z byte,
and it stores a typed name under its own rules (ANSI code page, trailing
dots and spaces dropped).
"""

import contextlib
import datetime
import os
import random
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import classeur  # noqa: E402
import modele  # noqa: E402

ICI = os.path.dirname(os.path.abspath(__file__))
COMMANDE = []
WINDOWS = False
# The program syncs its recovery file to the disk after every egg: the
# test folders live in memory, where that costs nothing.
RAM = "/dev/shm" if os.access("/dev/shm", os.W_OK) else None
VERROU_TEMPORAIRES = re.compile(r"comptage-temporaire-[0-9]+\.verrou$")
SECOURS = re.compile(r"comptage-secours-[0-9]{8}-[0-9]{6}(-p[1-9][0-9]*)?"
                     r"(-[1-9][0-9]*)?\.csv$")


class Execution:
    def __init__(self, dossier, proc):
        self.dossier = dossier
        self.statut = proc.returncode
        self.erreurs = proc.stderr  # what wine itself says, when it fails
        out = proc.stdout
        if WINDOWS:
            out = out.replace(b"\r\n", b"\n")
        self.console = out.decode("latin-1")

    def chemin(self, nom):
        """Where the file typed as `nom` (str or bytes) is, on this side."""
        nom = os.fsencode(nom)
        if WINDOWS:
            nom = nom_windows(nom).rstrip(". ")
            if nom[:3] in ("Z:\\", "z:\\"):  # wine's Z: is /
                nom = nom[2:].replace("\\", "/")
            nom = nom.encode("utf-8")
        return os.path.join(os.fsencode(self.dossier), nom)

    def lire(self, nom):
        """The bytes of the file typed as `nom` (str or bytes)."""
        with open(self.chemin(nom), "rb") as f:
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


PERIPHERIQUES = {"CON", "PRN", "AUX", "NUL"} | {
    p + str(i) for p in ("COM", "LPT") for i in range(1, 10)}


def interdit_windows(texte):
    """Windows gives no disk file for a device name (its last part before
    any dot, trailing spaces cut) or a colon anywhere but after a drive
    letter at the start; and the program refuses a part but "." and ".."
    that ends with a dot or a space, which Windows would drop."""
    for i, c in enumerate(texte):
        if c == ":" and not (i == 1 and texte[0].isascii()
                             and texte[0].isalpha()):
            return True
    parties = re.split(r"[\\/:]", texte)
    if any(p not in ("", ".", "..") and p[-1] in ". " for p in parties):
        return True
    dernier = parties[-1]
    return dernier.split(".")[0].rstrip(" ").upper() in PERIPHERIQUES


class Dossier(modele.Disque):
    """The folder a run writes in, as the program finds it: the files there
    are those of when it is made, before the run. Under wine only the drive
    Z: is used, which wine maps to /. `pleins` are names whose write fills
    the disk."""

    def __init__(self, dossier, pleins=(), racine=None, lecture_seule=False,
                 pages_libres=None):
        """`lecture_seule`: no recovery file can be written there;
        `pages_libres`: the pages of 4 KiB the disk has free for it."""
        self.dossier = dossier
        self.pleins = pleins
        self.lecture_seule = lecture_seule
        self.pages_libres = pages_libres
        self.pages_secours = 0  # what this run's recovery file takes
        self.en_cours_noms = set()  # held by a running program
        self.secours = {}  # the recovery files there, and their bytes
        for nom in os.listdir(dossier):
            if SECOURS.match(nom):
                chemin = os.path.join(dossier, nom)
                if not os.path.isfile(chemin):  # a pipe is never opened
                    self.secours[nom] = b""
                    continue
                with open(chemin, "rb") as f:
                    self.secours[nom] = f.read()
        self.fichiers = set()
        for racine, _, noms in os.walk(os.fsencode(racine or dossier)):
            self.fichiers |= {os.path.join(racine, n) for n in noms
                              if os.path.isfile(os.path.join(racine, n))}

    def unix(self, nom):
        """The path of `nom` (bytes) on this side; None for a name Windows
        gives no file, a cause string for a drive the prefix lacks."""
        if WINDOWS:
            texte = nom_windows(nom)
            if interdit_windows(texte) or any(c in '<>"|?*' or ord(c) < 32
                                              for c in texte):
                return None
            if texte[1:2] == ":":
                if texte[0] not in "zZ" or texte[2:3] not in ("\\", "/"):
                    return "le dossier n'existe pas"
                texte = texte[2:]
            nom = texte.replace("\\", "/").rstrip(". ").encode("utf-8")
        return os.path.normpath(os.path.join(os.fsencode(self.dossier), nom))

    def cause(self, nom):
        chemin = self.unix(nom)
        if chemin is None:
            return "nom interdit sous Windows"
        if isinstance(chemin, str):
            return chemin
        if not os.path.isdir(os.path.dirname(chemin)):
            return "le dossier n'existe pas"
        if os.path.isdir(chemin) or nom.endswith(b"/"):
            return "c'est un dossier"
        return None

    def cause_ecriture(self, nom):
        if nom in self.pleins or (not WINDOWS and nom == b"/dev/full"):
            return "disque plein"
        chemin = self.unix(nom)
        if len(os.path.basename(chemin)) > 255:  # a name's longest part
            return "nom trop long"
        return None

    def existe(self, nom):
        chemin = self.unix(nom)
        return isinstance(chemin, bytes) and (
            chemin in self.fichiers or (os.path.isfile(chemin) and not
                                        chemin.startswith(b"/dev/shm/")))

    def lire(self, nom):
        return self.secours[nom]

    def oeufs(self, nom):
        """The eggs of the program's own .csv or workbook that bears `nom`
        when the run starts, as the program reads them."""
        chemin = self.unix(nom)
        if not isinstance(chemin, bytes) or chemin not in self.fichiers:
            return None
        if chemin.lower().endswith(b".xlsx"):
            return classeur.oeufs(chemin)
        with open(chemin, "rb") as f:
            return modele.relire(f.read())

    def en_cours(self, nom):
        return nom in self.en_cours_noms

    def ecrire_secours(self, octets):
        if self.lecture_seule:
            return False
        if self.pages_libres is None:
            return True
        # The new file is whole beside the old one before it replaces it.
        pages = -(-len(octets) // 4096)
        if self.pages_secours + pages > self.pages_libres:
            return False
        self.pages_secours = pages
        return True

    def retirer_secours(self):
        self.pages_secours = 0

    def sur_place(self, nom):
        chemin = self.unix(nom)
        return (isinstance(chemin, bytes) and os.path.exists(chemin)
                and not os.path.isfile(chemin))

    def chemin(self, nom):
        if WINDOWS:  # GetFullPathNameW, in the ANSI code page
            chemin = self.unix(nom).decode("utf-8").replace("/", "\\")
            return ("Z:" + chemin).encode("cp1252", "replace")
        chemin = os.path.join(os.fsencode(self.dossier), nom)
        return os.path.join(os.path.realpath(os.path.dirname(chemin)),
                            os.path.basename(chemin))


def tape(entree):
    """What the program reads of the bytes `entree` sent to its input."""
    return entree.split(b"\x1a")[0] if WINDOWS else entree


class Cas(unittest.TestCase):
    def setUp(self):
        self.dossier = tempfile.mkdtemp(prefix="comptage-e2e-", dir=RAM)

    def tearDown(self):
        shutil.rmtree(self.dossier, ignore_errors=True)

    @contextlib.contextmanager
    def petit_disque(self, taille):
        """A folder on a disk of `taille` (a tmpfs, "8k"), unmounted after;
        the test is skipped where none can be mounted."""
        petit = os.path.join(self.dossier, "petit")
        os.mkdir(petit)
        monte = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=" + taille,
                                "tmpfs", petit], capture_output=True)
        if monte.returncode != 0:
            self.skipTest("no small disk can be mounted here: %r"
                          % monte.stderr)
        try:
            yield petit
        finally:
            subprocess.run(["umount", petit], check=True)

    def comme(self, uid, dossier):
        """The command that runs the program as user `uid` (None: as the
        tests' user): a copy in `dossier` that the user may run, wherever
        the build folder lies, started by setpriv."""
        if uid is None:
            return COMMANDE
        programme = os.path.join(dossier, "comptage")
        shutil.copy(COMMANDE[0], programme)
        os.chmod(programme, 0o755)
        return ["setpriv", "--reuid=%d" % uid, "--regid=%d" % uid,
                "--clear-groups", programme]

    def attendre(self, proc, attendue, delai=60):
        """Reads the program's output until `attendue` shows, within
        `delai` seconds."""
        vu = b""
        limite = time.monotonic() + delai
        while attendue not in vu:
            reste = limite - time.monotonic()
            prets, _, _ = select.select([proc.stdout], [], [], max(reste, 0))
            self.assertTrue(prets, b"not shown in time: %r after %r"
                            % (attendue, vu[-300:]))
            morceau = os.read(proc.stdout.fileno(), 65536)
            self.assertTrue(morceau, vu[-300:])
            vu += morceau

    def tuer(self, args, entree, attendue):
        """Starts the program with `args` in the test's folder, types
        `entree` through a pipe that stays open, and kills it once
        `attendue` shows."""
        proc = subprocess.Popen(COMMANDE + list(args), cwd=self.dossier,
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL)
        try:
            proc.stdin.write(entree)
            proc.stdin.flush()
            self.attendre(proc, attendue)
            proc.send_signal(signal.SIGKILL)
        finally:
            proc.kill()
            proc.wait(timeout=60)
            proc.stdin.close()
            proc.stdout.close()

    def lancer(self, entree, dossier=None, env=None):
        dossier = dossier or self.dossier
        self.debut = datetime.datetime.now()
        proc = subprocess.run(COMMANDE, input=entree, cwd=dossier, env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=60)
        self.fin = datetime.datetime.now()
        return Execution(dossier, proc)

    def verifier(self, entree, dossier=None, disque=None, depart=None):
        """Runs `entree` and checks everything against the model: the
        console, the status, the file, and the recovery file, which stays
        only when no file was written (or it went to a device) and then
        holds every egg. That recovery file is then removed."""
        dossier = dossier or self.dossier
        disque = disque or Dossier(dossier)
        deja = os.listdir(dossier)
        avant = [f for f in deja if SECOURS.match(f)]
        r = self.lancer(entree, dossier)
        nouveaux = [f for f in r.secours() if f not in avant]
        console, oeufs, nom = modele.executer(
            tape(entree), disque, avant, nouveaux[0] if nouveaux else None)
        self.assertEqual(console, r.console, entree)
        if nom is None or disque.sur_place(nom):
            self.assertEqual(1 if nom is None else 0, r.statut, entree)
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
            xlsx = modele.nom_classeur(nom)
            if not (disque.cause(xlsx) or disque.cause_ecriture(xlsx)):
                self.verifier_classeur(r.chemin(xlsx), oeufs, depart)
        self.assertEqual([], [f for f in r.fichiers() if f not in deja and
                              f.startswith("comptage-temporaire-")])
        return r, oeufs

    def verifier_classeur(self, chemin, oeufs, depart=None, repris=False):
        """The workbook, read back, against the model; its start date
        within `depart` (first, last), or the last run's time; `repris`:
        gone on with from a .csv, "Repris le"."""
        if not classeur.disponible():
            if os.environ.get("CI") == "true":
                self.fail("openpyxl is missing (Debian: python3-openpyxl)")
            return
        debut, fin = depart or (self.debut, self.fin)
        self.assertEqual([], classeur.ecarts(chemin, oeufs, debut, fin,
                                             repris))


EXEMPLE = modele.EXEMPLE


class Sessions(Cas):
    def test_worked_example_matches_the_reference_file(self):
        r, _ = self.verifier(modele.session(EXEMPLE, "essai.csv"))
        with open(os.path.join(ICI, "..", "..", "docs", "exemple.csv"),
                  "rb") as f:
            self.assertEqual(f.read(), r.lire("essai.csv"))
        self.assertEqual(["essai.csv", "essai.xlsx"], r.fichiers())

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
            b"2\n99999999999\n-5\n1\no\n0\no\nf.csv\n",  # asked again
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
        """Whole words answer with their first letter; a number question
        takes a whole number or is asked again, and what it refused never
        answers: each session records exactly these eggs."""
        cas = [
            # "non" at the stop question: the same egg is asked again.
            (b"2\n1\n1\no\n0\nnon\n3\n4\n5\no\n0\no\nf.csv\n",
             [(2, 1, 1), (3, 4, 5)]),
            # "oui" at the stop question: then the name is asked and typed.
            (b"2\n1\n1\no\n0\noui\nf.csv\n", [(2, 1, 1)]),
            # "non" then "o" at a summary: the o is no stage, asked again.
            (b"2\n1\n1\nnon\no\nn\n3\n4\n5\no\n0\no\nf.csv\n",
             [(3, 4, 5)]),
            # "oui" at a summary, then the next egg typed normally.
            (b"2\n1\n1\noui\n3\n4\n5\no\n0\no\nf.csv\n",
             [(2, 1, 1), (3, 4, 5)]),
            # "o" and "n" typed as a stage: asked again, never an answer.
            (b"2\n1\n1\no\no\nn\n6\n7\n8\no\n0\no\nf.csv\n",
             [(2, 1, 1), (6, 7, 8)]),
            # A key that is not a number never records another egg's
            # values: a letter for a digit, AV asked again, then 4 and 4.
            (b"5 d 4\n4\n4\no\n0\no\nf.csv\n", [(5, 4, 4)]),
            # A stage typed as a letter, then as a French keyboard's top
            # row; counts typed with a comma, a letter, a sign alone.
            (b"2\n1\n1\no\nd\n\xc3\xa9\n'\n3\n2,5\n12o\n5\n-\n6\no\n"
             b"0\no\nf.csv\n", [(2, 1, 1), (3, 5, 6)]),
            (b"99999999999\n2147483647\n+7\n-0\no\n0\no\nf.csv\n",
             [(2147483647, 7, 0)]),
        ]
        for entree, oeufs in cas:
            with self.subTest(entree=entree):
                shutil.rmtree(self.dossier)
                os.mkdir(self.dossier)
                r, stockes = self.verifier(entree)
                self.assertEqual(oeufs, stockes)
                self.assertEqual(["f.csv", "f.xlsx"], r.fichiers())

    def test_the_last_egg_is_undone(self):
        """"a" alone at a stage question offers to undo the last egg; o
        undoes it, down to none (the recovery file then goes), n keeps it;
        any other word is a stage asked again; the file holds the eggs
        left."""
        deux = b"1\n4\n0\no\n3\n2\n6\no\n"
        cas = [
            (deux + b"a\no\n3\n2\n7\no\n0\no\nf.csv\n",
             [(1, 4, 0), (3, 2, 7)]),
            (b"a\n2\n1\n1\no\n A \r\nnon\n0\no\nf.csv\n", [(2, 1, 1)]),
            (deux + b"a\no\na\noui\na\n5\n5\n5\no\n0\no\nf.csv\n",
             [(5, 5, 5)]),
            (deux + b"ab\na 5\nannuler\n-1\no\nf.csv\n",
             [(1, 4, 0), (3, 2, 6)]),
            (deux + b"5\na\n1\n1\nn\na\nx\no\n0\no\nf.csv\n", [(1, 4, 0)]),
            # The end of the input at the question undoes nothing.
            (deux + b"a\n", [(1, 4, 0), (3, 2, 6)]),
            # Every egg undone, then the end of the input: no file at all.
            (b"2\n1\n1\no\na\no\n", []),
        ]
        for entree, oeufs in cas:
            with self.subTest(entree=entree):
                shutil.rmtree(self.dossier)
                os.mkdir(self.dossier)
                _, stockes = self.verifier(entree)
                self.assertEqual(oeufs, stockes)

    def test_summaries_of_every_kind(self):
        """The workbook's summary for stages it must not miss."""
        cas = [
            [(13, 1, 1), (14, 0, 2), (20, 3, 3), (13, 5, 0), (13, 2, 7)],
            [(4, 0, 0), (4, 0, 0), (5, 1, 2)],  # a stage with no cells
            [(s, s, 2 * s) for s in range(1, 16)],  # one egg per stage
        ]
        for oeufs in cas:
            with self.subTest(oeufs=oeufs):
                shutil.rmtree(self.dossier)
                os.mkdir(self.dossier)
                _, stockes = self.verifier(modele.session(oeufs, "f.csv"))
                self.assertEqual(oeufs, stockes)

    def test_a_stage_above_twelve_is_said_before_its_question(self):
        """Under the summary of stage 13, once, even when the question is
        asked again; the egg recorded as any other once confirmed."""
        r, stockes = self.verifier(
            b"13\n2\n5\ny\no\n12\n1\n1\no\n0\no\nf.csv\n")
        self.assertEqual([(13, 2, 5), (12, 1, 1)], stockes)
        self.assertIn(
            "\nPour Oeuf no. 1, stade = 13, cellules AV = 2, Cellules AR = 5"
            "\nAttention : pas de tableau par stade au-dela du stade 12 dans "
            "le fichier .csv.\n -> Est-ce correct (n pour non, o pour oui) ?"
            "  Repondre o pour oui ou n pour non.\n -> Est-ce correct (n "
            "pour non, o pour oui) ?  \nRemplissage des tableaux :\n",
            r.console)
        self.assertEqual(1, r.console.count("Attention"))

    def test_hundred_eggs_end_entry_without_the_stop(self):
        oeufs = [(n % 15 + 1, n * 3, n % 7) for n in range(1, 101)]
        # No stop after the 100th: the next word is the file name.
        r, stockes = self.verifier(modele.session(oeufs, "cent.csv", False))
        self.assertEqual(oeufs, stockes)
        self.assertNotIn("Fin de la saisie", r.console)
        # Said right after the 100th egg's echo, before the list.
        self.assertIn(
            "StadeOeuf[100]=11, CellAV[100]=300, CellAR[100]=2, "
            "NombreStade[11]=7\n\nLe centieme oeuf est saisi : la saisie est "
            "terminee.\nListe globale\n", r.console)
        self.assertIn(
            "100,\t11,\t300,\t2\n\nDonner le nom du fichier (avec "
            "extension .csv)\npour enregistrement du comptage : \n\n"
            "Fichier enregistre : ", r.console)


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
        r, _ = self.verifier(modele.session([(2, 1, 1)], "f.csv\no"))
        self.assertEqual(modele.octets_fichier([(2, 1, 1)]), r.lire("f.csv"))

    def test_name_with_a_path(self):
        os.mkdir(os.path.join(self.dossier, "sous"))
        r, _ = self.verifier(modele.session(EXEMPLE, "sous/f.csv"))
        self.assertEqual(modele.octets_fichier(EXEMPLE), r.lire("sous/f.csv"))

    def test_a_name_that_gives_no_file_is_asked_again(self):
        os.mkdir(os.path.join(self.dossier, "dossier"))
        mauvais = ["absent/f.csv", "dossier", "n" * 256, "a\0b", "f.XLSX",
                   "comptage-secours-20261215-143012.csv", "7", "5 12 14",
                   "-3\t2,5"]
        mauvais += ["a:b.csv", "x?.csv"] if WINDOWS else ["/dev/full"]
        cas = [[nom] for nom in mauvais] + [mauvais[:3]]
        for noms in cas:
            with self.subTest(noms=[n[:20] for n in noms]):
                entree = modele.session(EXEMPLE, "\n".join(noms + ["f.csv"]))
                r, _ = self.verifier(entree)
                self.assertEqual(0, r.statut)
                self.assertEqual(len(noms), r.console.count(
                    "Le comptage n'est pas perdu : donner un autre nom.\n"))
                self.assertEqual(["dossier", "f.csv", "f.xlsx"],
                                 r.fichiers())
                os.remove(os.path.join(self.dossier, "f.csv"))
                os.remove(os.path.join(self.dossier, "f.xlsx"))

    def test_an_egg_typed_after_the_hundredth_is_no_name(self):
        """A stage and counts typed as if for a 101st egg are refused one
        line after the other, each said; the name after them is the file,
        and no file bears theirs."""
        oeufs = [(n % 12 + 1, n, 1) for n in range(1, 101)]
        r, _ = self.verifier(modele.session(
            oeufs, "7\n4 4\n2,5\n+1.0\ncent.csv", False))
        self.assertEqual(0, r.statut)
        self.assertIn(
            "Le centieme oeuf est saisi : la saisie est terminee.\n", r.console)
        self.assertIn(
            "pour enregistrement du comptage : \n\nImpossible d'ecrire 7 : "
            "ce nom n'a que des chiffres, comme les valeurs d'un oeuf.\n"
            "Le comptage n'est pas perdu : donner un autre nom.\n\nDonner le "
            "nom du fichier", r.console)
        self.assertEqual(4, r.console.count(modele.PERDU))
        self.assertEqual(["cent.csv", "cent.xlsx"], r.fichiers())

    def test_names_with_control_bytes(self):
        """A typed name holding ESC, BEL, a tab or DEL, in a folder whose
        name holds some too: the file bears its very name, the console
        shows each such byte "?" (ESC ] 0 ; ... BEL would retitle the
        terminal)."""
        if WINDOWS:
            self.skipTest("Windows' names hold no control byte")
        dossier = os.path.join(self.dossier, "d\x1b[2J\x7f")
        os.mkdir(dossier)
        for nom in ["\x1b]0;titre\x07.csv", "a\tb\x7f.csv", "\x1b[31mrouge"]:
            with self.subTest(nom=nom):
                r, _ = self.verifier(modele.session(EXEMPLE, nom), dossier)
                self.assertEqual(0, r.statut)
                self.assertIn(nom, os.listdir(dossier))
                self.assertNotIn("\x1b", r.console)
                self.assertIn("?]0;titre?.csv" if "titre" in nom else "?",
                              r.console)
                for f in os.listdir(dossier):
                    os.remove(os.path.join(dossier, f))

    def test_replacing_asks_first(self):
        """A file there under the name or its workbook's: "n" keeps both
        and asks the name again, "o" replaces, the end of the input keeps
        both and the recovery file."""
        hier = {"f.csv": b"hier csv", "f.xlsx": b"hier xlsx"}
        cas = [
            ("f.csv\nn\ng.csv", ["g.csv", "g.xlsx"], True),
            ("f.csv\nnon merci\nf.csv\nsi\noui", ["f.csv", "f.xlsx"], False),
            ("f.csv", [], True),  # then the input ends
        ]
        for noms, ecrits, garde in cas:
            for deja in (["f.csv"], ["f.xlsx"], ["f.csv", "f.xlsx"]):
                with self.subTest(noms=noms, deja=deja):
                    for f in deja:
                        with open(os.path.join(self.dossier, f), "wb") as e:
                            e.write(hier[f])
                    r, _ = self.verifier(modele.session(EXEMPLE, noms))
                    self.assertEqual(sorted(set(ecrits) | set(deja)),
                                     r.fichiers())
                    for f in deja:
                        self.assertEqual(garde, r.lire(f) == hier[f], f)
                    for f in r.fichiers():
                        os.remove(os.path.join(self.dossier, f))

    def test_the_order_of_the_disk_calls(self):
        """Each file reaches the disk whole before its name does, and the
        name before the program goes on: the temporary file flushed, then
        renamed, then its folder flushed; the recovery file's first write
        never replaces anything."""
        if WINDOWS:
            self.skipTest("strace follows Linux calls")
        if not shutil.which("strace"):
            if os.environ.get("CI") == "true":
                self.fail("strace is missing (Debian: strace)")
            self.skipTest("strace is missing")
        if subprocess.run(["strace", "-o", os.devnull, "true"],
                          capture_output=True).returncode != 0:
            # The machine's limit (a sandbox refusing ptrace), not a
            # missing package.
            self.skipTest("strace cannot trace here")
        journal = os.path.join(self.dossier, "..",
                               os.path.basename(self.dossier) + ".strace")
        # LeakSanitizer cannot run under ptrace: off, in a sanitizer build.
        asan = (os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0")
        proc = subprocess.run(
            ["strace", "-f", "-qq", "-o", journal, "-e",
             "trace=openat,fsync,rename,renameat2,link"] + COMMANDE,
            input=modele.session(EXEMPLE[:2], "f.csv"), cwd=self.dossier,
            env=dict(os.environ, ASAN_OPTIONS=asan.lstrip(":")),
            capture_output=True, timeout=60)
        with open(journal) as f:
            appels = [re.sub(r"^\d+ +", "", l) for l in f.read().splitlines()]
        os.remove(journal)
        self.assertEqual(0, proc.returncode, proc.stderr)
        # fd numbers -> names, and each call as (what, name).
        ouverts, suite = {}, []
        for a in appels:
            m = re.match(r'openat\(AT_FDCWD, "([^"]*)", ([^)]*)\) = (\d+)', a)
            if m:
                ouverts[m.group(3)] = m.group(1)
                suite.append(("ouvert", m.group(1)))
                continue
            m = re.match(r"fsync\((\d+)\) *= 0", a)
            if m:
                suite.append(("fsync", ouverts.get(m.group(1))))
                continue
            m = re.match(r'(rename|renameat2)\((?:AT_FDCWD, )?"([^"]*)", '
                         r'(?:AT_FDCWD, )?"([^"]*)"(, RENAME_NOREPLACE)?\)'
                         r' = 0', a)
            if m:
                suite.append((m.group(1) + (m.group(4) or ""), m.group(2),
                              m.group(3)))
        renommages = [i for i, s in enumerate(suite)
                      if s[0].startswith("rename")]
        # Egg 1's recovery file (never replacing), egg 2's, the .csv, the
        # workbook out of its private folder.
        self.assertEqual(4, len(renommages), suite)
        cibles = [suite[i][2] for i in renommages]
        self.assertTrue(SECOURS.match(cibles[0]), cibles)
        self.assertEqual([cibles[0], "f.csv", "f.xlsx"], cibles[1:])
        self.assertEqual(["renameat2, RENAME_NOREPLACE", "rename", "rename",
                          "rename"], [suite[i][0] for i in renommages])
        for i in renommages:
            self.assertEqual(("fsync", suite[i][1]), suite[i - 1], suite)
            self.assertEqual([("ouvert", "."), ("fsync", ".")],
                             suite[i + 1:i + 3], suite)

    def test_a_replaced_file_stays_what_it_was(self):
        """As the user running the tests and, run by root, as nobody: a
        file marked read-only (0444) is refused, even to root; a shared
        file keeps its 0664; a symbolic link stays one and its target gets
        the counting; a file with two names shows it under both; a pipe
        with no reader is refused at once."""
        if WINDOWS:
            self.skipTest("Linux's permissions, links and pipes")
        utilisateurs = [None]
        if os.geteuid() == 0 and shutil.which("setpriv"):
            utilisateurs.append(65534)  # nobody
        elif os.geteuid() == 0 and os.environ.get("CI") == "true":
            self.fail("setpriv is missing (Debian: util-linux)")
        hier = b"hier\r\n"
        nouveau = modele.octets_fichier(EXEMPLE)
        for uid in utilisateurs:
            os.chmod(self.dossier, 0o755)
            ici = tempfile.mkdtemp(prefix="remplacer-", dir=self.dossier)
            os.chmod(ici, 0o755)
            commande = self.comme(uid, ici)

            def fichier(nom, mode=0o644):
                with open(os.path.join(ici, nom), "wb") as f:
                    f.write(hier)
                os.chmod(os.path.join(ici, nom), mode)

            os.mkdir(os.path.join(ici, "partage"))
            fichier("protege.csv", 0o444)
            fichier("commun.csv", 0o664)
            fichier("partage/resultats.csv")
            os.symlink("partage/resultats.csv", os.path.join(ici, "lien.csv"))
            fichier("un.csv")
            os.link(os.path.join(ici, "un.csv"),
                    os.path.join(ici, "autre-nom.csv"))
            os.mkfifo(os.path.join(ici, "tube"))
            if uid is not None:
                for racine, dossiers, noms in os.walk(ici):
                    for n in dossiers + noms:
                        os.lchown(os.path.join(racine, n), uid, uid)
                os.lchown(ici, uid, uid)
            for nom, reponse in [("protege.csv", ""), ("tube", ""),
                                 ("commun.csv", "o\n"), ("lien.csv", "o\n"),
                                 ("un.csv", "o\n")]:
                with self.subTest(uid=uid, nom=nom):
                    entree = modele.session(EXEMPLE, nom + "\n" + reponse
                                            + "f-%s" % nom)
                    proc = subprocess.run(commande, input=entree, cwd=ici,
                                          capture_output=True, timeout=60)
                    self.assertEqual(0, proc.returncode, proc.stderr)
                    console = proc.stdout.decode("latin-1")
                    self.assertIn("Fichier enregistre : ", console)
                    refuse = {"protege.csv": "acces refuse",
                              "tube": "ce n'est pas un fichier"}.get(nom)
                    if refuse:
                        self.assertIn("Impossible d'ecrire %s : %s.\n"
                                      % (nom, refuse), console)
                    else:
                        self.assertNotIn("Impossible", console)

            def lire(nom):
                with open(os.path.join(ici, nom), "rb") as f:
                    return f.read()

            self.assertEqual(hier, lire("protege.csv"))
            self.assertEqual(nouveau, lire("commun.csv"))
            self.assertEqual(0o664, os.stat(os.path.join(ici, "commun.csv"))
                             .st_mode & 0o7777)
            self.assertTrue(os.path.islink(os.path.join(ici, "lien.csv")))
            self.assertEqual(nouveau, lire("partage/resultats.csv"))
            self.assertEqual(nouveau, lire("autre-nom.csv"))
            self.assertEqual(nouveau, lire("f-protege.csv"))

    def test_a_greek_name_under_a_greek_code_page(self):
        """Windows reads piped bytes in its ANSI code page: under the Greek
        one (1253) a folder and a name in Greek letters, which 1252 lacks,
        give the .csv and the workbook under those very names. Wine takes
        its code page from the locale, built here by localedef."""
        if not WINDOWS:
            self.skipTest("Linux takes a name's bytes as they are")
        locales = tempfile.mkdtemp(prefix="comptage-locale-")
        try:
            subprocess.run(["localedef", "-i", "el_GR", "-f", "UTF-8",
                            os.path.join(locales, "el_GR.UTF-8")],
                           capture_output=True, timeout=120)
            if not os.path.isdir(os.path.join(locales, "el_GR.UTF-8")):
                self.fail("localedef cannot build el_GR.UTF-8 "
                          "(Debian: locales)")
            os.mkdir(os.path.join(self.dossier, "αβγ"))
            nom = "αβγ\\αβ.csv".encode("cp1253")
            env = dict(os.environ, LOCPATH=locales, LANG="el_GR.UTF-8",
                       LC_ALL="el_GR.UTF-8")
            r = self.lancer(modele.session(EXEMPLE, "")[:-1] + nom + b"\n",
                            env=env)
            self.assertEqual(0, r.statut, r.erreurs)
            ici = os.path.join(self.dossier, "αβγ")
            self.assertEqual(["αβ.csv", "αβ.xlsx"], sorted(os.listdir(ici)))
            with open(os.path.join(ici, "αβ.csv"), "rb") as f:
                self.assertEqual(modele.octets_fichier(EXEMPLE), f.read())
            self.verifier_classeur(os.path.join(ici, "αβ.xlsx"), EXEMPLE)
            fin = r.console.encode("latin-1").decode("cp1253")
            chemin = "Z:" + self.dossier.replace("/", "\\") + "\\αβγ\\αβ"
            self.assertTrue(fin.endswith(
                "Fichier enregistre : %s.csv\nClasseur enregistre : %s.xlsx\n"
                % (chemin, chemin)), fin[-200:])
        finally:
            shutil.rmtree(locales)

    def test_a_device_keeps_the_recovery_file(self):
        if WINDOWS:
            self.skipTest("Windows has no device a file name writes to")
        r, _ = self.verifier(modele.session(EXEMPLE, "/dev/null"))
        self.assertEqual(0, r.statut)
        self.assertIn("Fichier enregistre : /dev/null\nLe fichier de secours "
                      "comptage-secours-", r.console)
        self.assertEqual([], r.fichiers())  # the recovery file, checked

    def test_windows_device_names_and_colons(self):
        """Windows has no file for a device name or a colon outside a
        drive (a hidden stream): the message, then the next name. Linux
        takes them as ordinary names. Under wine, a Z: name (wine maps Z:
        to /) is accepted."""
        noms = ["nul.csv", "aux", "com1.csv", "CON.txt", "lpt9", "nul .csv",
                "15:30.csv", "a:b.csv"]
        for nom in noms:
            with self.subTest(nom=nom):
                r, _ = self.verifier(modele.session(EXEMPLE, nom + "\nf.csv"))
                self.assertEqual(0, r.statut)
                if WINDOWS:
                    self.assertEqual(["f.csv", "f.xlsx"], r.fichiers())
                    # Drive A: has no volume in the test's wine prefix.
                    self.assertIn(" : le dossier n'existe pas.\n"
                                  if nom == "a:b.csv" else
                                  " : nom interdit sous Windows.\n",
                                  r.console)
                else:
                    self.assertEqual(sorted([nom, modele.nom_classeur(
                        nom.encode()).decode()]), r.fichiers())
                for f in r.fichiers():
                    os.remove(os.path.join(self.dossier, f))
        if WINDOWS:
            z = "Z:" + os.path.join(self.dossier, "z.csv").replace("/", "\\")
            r, _ = self.verifier(modele.session(EXEMPLE, z))
            self.assertEqual(["z.csv", "z.xlsx"], r.fichiers())

    def test_a_workbook_that_cannot_be_written_is_said(self):
        # A folder bears the workbook's name: the .csv is whole, status 0;
        # the line shows a control byte "?" (not on Windows, whose names
        # hold none).
        for f in ["f"] + ([] if WINDOWS else ["f\x1b[2J"]):
            with self.subTest(f=f):
                os.mkdir(os.path.join(self.dossier, f + ".xlsx"))
                r, _ = self.verifier(modele.session(EXEMPLE, f + ".csv"))
                self.assertEqual(0, r.statut)
                self.assertTrue(r.console.endswith(
                    modele.INVITE_NOM + "\n\nFichier enregistre : %s\n"
                    % modele.affiche(Dossier(self.dossier).chemin(
                        f.encode() + b".csv"))
                    + modele.echec_classeur(f.encode() + b".xlsx")))
                self.assertNotIn("\x1b", r.console)
                self.assertEqual([f + ".csv", f + ".xlsx"], r.fichiers())
                self.assertEqual([], os.listdir(r.chemin(f + ".xlsx")))
                shutil.rmtree(r.chemin(f + ".xlsx"))
                os.remove(r.chemin(f + ".csv"))

    def test_a_full_disk_keeps_the_earlier_file(self):
        """On a disk of two pages holding yesterday's file, a 100-egg
        export under its name fails: yesterday's file stays byte for byte,
        no temporary file is left, and a name on another disk works."""
        os.mkdir(os.path.join(self.dossier, "autre"))
        with self.petit_disque("8k") as petit:
            hier = modele.octets_fichier(EXEMPLE)
            with open(os.path.join(petit, "veille.csv"), "wb") as f:
                f.write(hier)
            oeufs = [(n % 12 + 1, n, n) for n in range(1, 101)]
            entree = modele.session(oeufs, "veille.csv\no\n../autre/f.csv",
                                    False)
            # Two pages, yesterday's file in one: the recovery file of
            # egg 1 fits in the other, no later one beside it.
            r, _ = self.verifier(entree, petit,
                                 Dossier(petit, pleins=[b"veille.csv"],
                                         racine=self.dossier, pages_libres=1))
            self.assertEqual(1, r.console.count(modele.ATTENTION))
            self.assertEqual(1, r.console.count(modele.PERDU))
            self.assertEqual(["veille.csv"], r.fichiers())
            self.assertEqual(hier, r.lire("veille.csv"))
            self.assertEqual(modele.octets_fichier(oeufs),
                             r.lire("../autre/f.csv"))

    def test_a_workbook_that_fills_the_disk_is_said_in_french_only(self):
        """The .csv fits, the workbook does not: the library fails inside
        its own folder, which goes; its English messages stay off the
        console, where the program's French line says it."""
        with self.petit_disque("12k") as petit:
            r = self.lancer(modele.session(EXEMPLE[:1], "f.csv"), petit)
            self.assertEqual(0, r.statut)
            self.assertTrue(r.console.endswith(
                "\n" + modele.echec_classeur(b"f.xlsx")), r.console[-200:])
            self.assertEqual(b"", r.erreurs)
            self.assertEqual(["f.csv"], r.fichiers())

    def test_a_bad_name_then_the_end_of_the_input_gives_status_1(self):
        for nom in ["absent/f.csv", "n" * 256]:
            with self.subTest(nom=nom[:20]):
                r, _ = self.verifier(modele.session(EXEMPLE, nom))
                self.assertEqual(1, r.statut)
                self.assertEqual([], r.fichiers())  # its recovery removed
                # The last line says where the eggs are.
                self.assertRegex(r.console, re.escape(
                    "donner un autre nom.\n" + modele.INVITE_NOM + "\n\n") +
                    r"Les 5 oeufs saisis sont gardes dans .*"
                    r"comptage-secours-[0-9p-]+\.csv\.\n\Z")

    def test_names_and_paths_are_shown_whole(self):
        """From a folder whose path is over 100 bytes, both files are named
        whole; a typed name of 300 bytes is refused with its beginning."""
        loin = os.path.join(self.dossier, "un dossier dont le nom est long",
                            "et un autre dedans pour passer les cent octets")
        os.makedirs(loin)
        r, _ = self.verifier(modele.session(EXEMPLE, "x" * 300 + "\nf.csv"),
                             loin)
        self.assertIn("Impossible d'ecrire " + "x" * 60 + "... : nom trop long",
                      r.console)
        m = re.search(r"Fichier enregistre : (.*)f\.csv\n"
                      r"Classeur enregistre : (.*)f\.xlsx\n\Z", r.console)
        self.assertTrue(m, r.console[-400:])
        self.assertEqual(m.group(1), m.group(2))
        self.assertGreater(len(m.group(1)), 100)
        self.assertIn("cent octets", m.group(1))

    def test_long_name_is_refused_whole(self):
        # 255 characters are accepted, 256 are not; the word is consumed.
        r, _ = self.verifier(modele.session(EXEMPLE, "a" * 251 + ".csv"))
        self.assertEqual(0, r.statut)
        # Its workbook's name, 256 characters, gives no file: said, status 0.
        self.assertIn(modele.echec_classeur(b"a" * 251 + b".xlsx"), r.console)
        os.remove(os.path.join(self.dossier, "a" * 251 + ".csv"))
        r, _ = self.verifier(modele.session(EXEMPLE, "b" * 252 + ".csv ok\nok"))
        self.assertEqual(["ok", "ok.xlsx"], r.fichiers())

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
                os.remove(r.chemin(modele.nom_classeur(nom.encode())))
                self.assertEqual(["mes comptages"], r.fichiers())


class Secours(Cas):
    """The recovery file: whole after every confirmed egg, whatever stops
    the program; announced at the next start; never another's file."""

    def tuer_apres(self, oeufs, k, deja=0):
        """Types the first k of `oeufs` through a pipe that stays open and
        kills the program once the prompt after the k-th egg is shown.
        With `deja` eggs in an interrupted counting, first takes it up."""
        attendue = (b"Oeuf: %d, Stade = " % (k + 1) if k < modele.OEUFS_MAX
                    else b"pour enregistrement du comptage : ")
        entree = b"o\n" if deja else b""
        for oeuf in oeufs[deja:k]:
            entree += b"%d\n%d\n%d\no\n" % oeuf
        self.tuer([], entree, attendue)

    def garde(self, oeufs):
        """The one recovery file in the folder, holding `oeufs`, and the
        companions of its lock and of the lock over the run's temporary
        names, which a killed run leaves on Linux; Windows deletes them
        once the process is gone, which under wine may be a moment after
        the kill: waited for, with a deadline."""
        limite = time.monotonic() + 30
        while True:
            fichiers = sorted(os.listdir(self.dossier))
            secours = [f for f in fichiers if SECOURS.match(f)]
            self.assertEqual(1, len(secours), fichiers)
            compagnons = [f for f in fichiers
                          if VERROU_TEMPORAIRES.match(f)]
            attendus = sorted(secours + ([] if WINDOWS else [
                secours[0] + ".verrou"] + compagnons[:1]))
            if attendus == fichiers or time.monotonic() > limite:
                break
            time.sleep(0.05)
        self.assertEqual(attendus, fichiers)
        if not WINDOWS:
            self.assertEqual(1, len(compagnons), fichiers)
        with open(os.path.join(self.dossier, secours[0]), "rb") as f:
            self.assertEqual(modele.octets_fichier(oeufs), f.read())
        return secours[0]

    def test_killed_then_taken_up(self):
        """Killed after its k-th egg, the recovery file holds k eggs; the
        program started again and answered o goes on from egg k + 1: the
        .csv is byte for byte that of the session typed at one go, the
        workbook the same, dated from the first start, and neither the
        recovery file nor its companion stays. Killed twice: the same."""
        oeufs = [(n % 13 + 1, n, 100 - n) for n in range(1, 101)]
        for coupures in [[1], [5], [57], [99], [100], [3, 60]]:
            with self.subTest(coupures=coupures):
                # From an empty folder, whatever the case before left.
                shutil.rmtree(self.dossier)
                os.mkdir(self.dossier)
                deja = 0
                for k in coupures:
                    avant = datetime.datetime.now()
                    self.tuer_apres(oeufs, k, deja)
                    if deja == 0:  # the workbook's start date
                        depart = (avant, datetime.datetime.now())
                    self.garde(oeufs[:k])
                    deja = k
                # 100 eggs in all: no stop, the name follows the last.
                reste = modele.session(oeufs[deja:], "f.csv", arret=False)
                r, _ = self.verifier(b"o\n" + reste, depart=depart)
                self.assertRegex(r.console, "Reprise du comptage de "
                                 "comptage-secours-[0-9p-]+\\.csv : %d oeuf"
                                 % deja)
                self.assertEqual(modele.octets_fichier(oeufs), r.lire("f.csv"))
                self.assertEqual(["f.csv", "f.xlsx"], r.fichiers())

    def test_killed_right_after_an_undo(self):
        """Once "Oeuf 9 annule." shows, the recovery file holds 8 eggs:
        killed then, the next run offers those 8 and goes on from egg 9.
        The only egg undone, the recovery file is gone when it is said."""
        oeufs = [(n % 13 + 1, n, 100 - n) for n in range(1, 10)]
        tape = b"".join(b"%d\n%d\n%d\no\n" % o for o in oeufs)
        self.tuer([], tape + b"a\no\n", b"Oeuf 9 annule.")
        nom = self.garde(oeufs[:8])
        suite = [(12, 1, 2)]
        r, stockes = self.verifier(b"o\n" + modele.session(suite, "f.csv"))
        self.assertIn("Reprendre le comptage de %s (8 oeufs)\n" % nom,
                      r.console)
        self.assertEqual(oeufs[:8] + suite, stockes)
        self.assertEqual(["f.csv", "f.xlsx"], r.fichiers())

        shutil.rmtree(self.dossier)
        os.mkdir(self.dossier)
        self.tuer([], b"%d\n%d\n%d\no\na\no\n" % oeufs[0],
                  b"Oeuf 1 annule.")
        self.assertEqual([], [f for f in os.listdir(self.dossier)
                              if SECOURS.match(f)])
        r, _ = self.verifier(modele.session([], "vide.csv"))
        self.assertNotIn("Comptage interrompu", r.console)

    def test_the_newest_write_stands_for_its_counting(self):
        """Of one counting's copies the highest rank, its newest write, is
        offered and taken up, whatever eggs the others hold: an egg undone
        while the first file was held open is not brought back."""
        oeufs = [(n % 13 + 1, n, 100 - n) for n in range(1, 10)]
        base = "comptage-secours-20261214-090000-p7"
        debut = datetime.datetime(2026, 12, 14, 9, 0, 0)  # the counting's
        suite = [(12, 1, 2)]
        for copies, offerte in [({"": 9, "-2": 8}, "-2"),
                                ({"": 6, "-2": 7, "-3": 4}, "-3"),
                                ({"": 5, "-2": 6}, "-2")]:
            with self.subTest(copies=copies):
                shutil.rmtree(self.dossier)
                os.mkdir(self.dossier)
                for rang, n in copies.items():
                    with open(os.path.join(self.dossier, base + rang + ".csv"),
                              "wb") as f:
                        f.write(modele.octets_fichier(oeufs[:n]))
                r, stockes = self.verifier(
                    b"o\n" + modele.session(suite, "f.csv"),
                    depart=(debut, debut))
                n = copies[offerte]
                self.assertIn("Reprendre le comptage de %s%s.csv (%d oeufs)\n"
                              % (base, offerte, n), r.console)
                self.assertEqual(oeufs[:n] + suite, stockes)
                self.assertEqual(["f.csv", "f.xlsx"], r.fichiers())

    def test_a_counting_not_taken_up_stays(self):
        """Answered n, or a stage typed at the question: a new counting
        from egg 1, and the interrupted one stays as it was."""
        oeufs = [(2, 1, 1)] * 5
        for debut in [b"n\n", b"", b"y\nN\n"]:
            with self.subTest(debut=debut):
                shutil.rmtree(self.dossier)
                os.mkdir(self.dossier)
                self.tuer_apres(oeufs, 5)
                nom = self.garde(oeufs)
                r, _ = self.verifier(debut + modele.session(EXEMPLE, "f.csv"))
                self.assertIn("\nOeuf: 1, Stade = ", r.console)
                self.assertEqual(modele.octets_fichier(EXEMPLE),
                                 r.lire("f.csv"))
                self.assertEqual(modele.octets_fichier(oeufs), r.lire(nom))
                self.assertEqual(sorted([nom, "f.csv", "f.xlsx"]),
                                 r.fichiers())

    def test_two_countings_the_older_taken_up(self):
        """Each interrupted counting is offered, newest first, its file
        named: n keeps the newest, o takes up the older, whose eggs the
        export then begins with."""
        oeufs = [(2, 1, 1)] * 3
        self.tuer_apres(oeufs, 3)
        recent = self.garde(oeufs)
        ancien = "comptage-secours-20261214-090000.csv"
        with open(os.path.join(self.dossier, ancien), "wb") as f:
            f.write(modele.octets_fichier(EXEMPLE[:2]))
        debut = datetime.datetime(2026, 12, 14, 9, 0, 0)  # the older's
        r, stockes = self.verifier(
            b"n\no\n" + modele.session(EXEMPLE[2:], "f.csv"),
            depart=(debut, debut))
        self.assertEqual(EXEMPLE, stockes)
        self.assertIn("Reprendre le comptage de %s (3 oeufs)\n" % recent,
                      r.console)
        self.assertIn("Le fichier de secours %s est garde.\n" % recent,
                      r.console)
        self.assertIn("Reprise du comptage de %s : 2 oeufs deja saisis.\n"
                      % ancien, r.console)
        self.assertEqual(modele.octets_fichier(EXEMPLE), r.lire("f.csv"))
        self.assertEqual(modele.octets_fichier(oeufs), r.lire(recent))
        self.assertEqual(sorted([recent, "f.csv", "f.xlsx"]),
                         sorted(f for f in r.fichiers()
                                if not f.endswith(".verrou")))

    def test_a_pipe_at_a_recovery_name_never_waits(self):
        """A pipe bearing a recovery file's name, or its companion's, is no
        counting: said so, and the start goes on at once."""
        if WINDOWS:
            self.skipTest("a named pipe is a Linux thing here")
        nom = "comptage-secours-20261214-090000.csv"
        compagnon = "comptage-secours-20261214-090000-2.csv"
        os.mkfifo(os.path.join(self.dossier, nom))
        with open(os.path.join(self.dossier, compagnon), "wb") as f:
            f.write(modele.octets_fichier(EXEMPLE))
        os.mkfifo(os.path.join(self.dossier, compagnon + ".verrou"))
        proc = subprocess.run(COMMANDE, input=modele.session(EXEMPLE, "f.csv"),
                              cwd=self.dossier, capture_output=True,
                              timeout=10)
        console = proc.stdout.decode("latin-1")
        self.assertEqual(0, proc.returncode, console[-300:])
        for n in (compagnon, nom):
            self.assertIn("Comptage interrompu garde dans le fichier %s\n"
                          "Le fichier %s ne peut pas etre repris : il ne "
                          "contient pas un comptage intact.\n" % (n, n),
                          console)
        self.assertIn("intact.\n\n\nOeuf: 1, Stade = ", console)
        with open(os.path.join(self.dossier, compagnon), "rb") as f:
            self.assertEqual(modele.octets_fichier(EXEMPLE), f.read())

    def test_a_file_not_intact_is_not_offered(self):
        nom = "comptage-secours-20261214-090000.csv"
        bon = modele.octets_fichier(EXEMPLE)
        for cas, octets in [
                ("one cell", bon.replace(b"\r\n3\t3\t2\t6\r\n",
                                         b"\r\n3\t3\t2\t7\r\n")),
                ("a line cut", bon[:-12]),
                ("LF", bon.replace(b"\r\n", b"\n"))]:
            with self.subTest(cas=cas):
                self.assertNotEqual(bon, octets)
                with open(os.path.join(self.dossier, nom), "wb") as f:
                    f.write(octets)
                r, _ = self.verifier(modele.session(EXEMPLE, "f.csv"))
                self.assertIn("Le fichier %s ne peut pas etre repris : il ne "
                              "contient pas un comptage intact.\n\n\nOeuf: 1,"
                              % nom, r.console)
                self.assertEqual(octets, r.lire(nom))
                os.remove(r.chemin("f.csv"))
                os.remove(r.chemin("f.xlsx"))

    def test_a_counting_going_on_elsewhere_is_left_alone(self):
        """A second run started while the first waits at a prompt neither
        offers nor calls interrupted the first's file; the first then ends
        as usual, with its file."""
        premier = subprocess.Popen(COMMANDE, cwd=self.dossier,
                                   stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL)
        try:
            premier.stdin.write(b"1\n2\n3\no\n4\n5\n6\no\n")
            premier.stdin.flush()
            self.attendre(premier, b"Oeuf: 3, Stade = ")
            secours = [f for f in os.listdir(self.dossier)
                       if SECOURS.match(f)]
            self.assertEqual(1, len(secours))
            disque = Dossier(self.dossier)
            disque.en_cours_noms = set(secours)
            r, _ = self.verifier(modele.session(EXEMPLE, "g.csv"),
                                 disque=disque)
            self.assertIn("Comptage en cours dans une autre fenetre : %s\n\n"
                          "\nOeuf: 1," % secours[0], r.console)
            sortie, _ = premier.communicate(b"0\no\nf.csv\n", timeout=60)
            self.assertEqual(0, premier.returncode)
        finally:
            premier.kill()
            premier.wait(timeout=60)
        with open(os.path.join(self.dossier, "f.csv"), "rb") as f:
            self.assertEqual(modele.octets_fichier([(1, 2, 3), (4, 5, 6)]),
                             f.read())
        self.assertEqual(["f.csv", "f.xlsx", "g.csv", "g.xlsx"],
                         sorted(os.listdir(self.dossier)))

    def test_notice_of_earlier_files_which_stay_untouched(self):
        anciens = ["comptage-secours-20261214-090000.csv",
                   "comptage-secours-20261214-090000-2.csv",
                   "comptage-secours-20251231-235959.csv"]
        # Not of the form: never announced, never touched.
        autres = ["comptage-secours-2026.csv", "comptage-temporaire-x-1.tmp"]
        for nombre in [1, 3]:
            with self.subTest(nombre=nombre):
                shutil.rmtree(self.dossier)
                os.mkdir(self.dossier)
                for nom in anciens[:nombre] + autres:
                    with open(os.path.join(self.dossier, nom), "wb") as f:
                        f.write(nom.encode())
                # verifier gives the model the files found at start.
                r, _ = self.verifier(modele.session(EXEMPLE, "f.csv"))
                self.assertIn("Comptage interrompu garde dans le fichier "
                              + anciens[0] + "\n", r.console)
                for nom in anciens[:nombre] + autres:
                    with open(os.path.join(self.dossier, nom), "rb") as f:
                        self.assertEqual(nom.encode(), f.read())
                self.assertEqual(sorted(anciens[:nombre] + autres +
                                        ["f.csv", "f.xlsx"]), r.fichiers())

    def test_what_a_killed_run_left_goes(self):
        """A killed run's temporary file and private folder, and the
        companion of its lock, go at the next start; a temporary file that
        holds an intact counting is offered instead, and taken up."""
        restes = ["comptage-temporaire-1-1.tmp", "comptage-temporaire-1-d1",
                  "comptage-temporaire-1.verrou"]
        with open(os.path.join(self.dossier, restes[0]), "wb") as f:
            f.write(b"a moitie")
        os.mkdir(os.path.join(self.dossier, restes[1]))
        with open(os.path.join(self.dossier, restes[1], "classeur.tmp"),
                  "wb") as f:
            f.write(b"PK")
        open(os.path.join(self.dossier, restes[2]), "wb").close()
        compte = "comptage-temporaire-2-1.tmp"
        with open(os.path.join(self.dossier, compte), "wb") as f:
            f.write(modele.octets_fichier(EXEMPLE[:3]))
        r = self.lancer(b"o\n" + modele.session(EXEMPLE[3:], "f.csv"))
        self.assertEqual(0, r.statut)
        self.assertIn("Comptage interrompu garde dans le fichier %s\n\n"
                      "Reprendre le comptage de %s (3 oeufs)\n" % (compte,
                                                                 compte),
                      r.console)
        self.assertEqual(modele.octets_fichier(EXEMPLE), r.lire("f.csv"))
        self.assertEqual(["f.csv", "f.xlsx"], r.fichiers())

    def test_a_link_put_at_the_recovery_name_is_replaced(self):
        """During a counting the recovery file is replaced by a link to a
        file outside the folder, then by a link to /dev/null: each next
        egg makes the recovery file again under its name, the link's
        target untouched, and says so; killed, the next run offers every
        egg."""
        if WINDOWS:
            self.skipTest("the links are Linux ones here")
        oeufs = [(2, 1, 1), (3, 2, 2), (4, 3, 3), (5, 4, 4), (6, 5, 5)]
        ailleurs = tempfile.mkdtemp(prefix="comptage-ailleurs-", dir=RAM)
        self.addCleanup(shutil.rmtree, ailleurs, ignore_errors=True)
        cible = os.path.join(ailleurs, "resultats.csv")
        with open(cible, "wb") as f:
            f.write(b"a garder")
        proc = subprocess.Popen(COMMANDE, cwd=self.dossier,
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL)
        tapees, vu = b"", b""

        def oeuf(k):
            """Types egg k and reads on to the next egg's prompt."""
            nonlocal tapees, vu
            tapees += b"%d\n%d\n%d\no\n" % oeufs[k - 1]
            proc.stdin.write(b"%d\n%d\n%d\no\n" % oeufs[k - 1])
            proc.stdin.flush()
            attendue = b"Oeuf: %d, Stade = " % (k + 1)
            while attendue not in vu:
                morceau = os.read(proc.stdout.fileno(), 65536)
                self.assertTrue(morceau, vu[-300:])
                vu += morceau

        try:
            oeuf(1)
            oeuf(2)
            nom = self.secours_seul()
            chemin = os.path.join(self.dossier, nom)
            for k, lien in [(3, cible), (4, "/dev/null")]:
                os.remove(chemin)
                os.symlink(lien, chemin)
                oeuf(k)
                self.assertFalse(os.path.islink(chemin), lien)
                with open(chemin, "rb") as f:
                    self.assertEqual(modele.octets_fichier(oeufs[:k]),
                                     f.read(), lien)
            with open(cible, "rb") as f:
                self.assertEqual(b"a garder", f.read())
            proc.send_signal(signal.SIGKILL)
        finally:
            proc.kill()
            proc.wait(timeout=60)
            proc.stdin.close()
            proc.stdout.close()
        # The console so far is the model's, told of the two links.
        disque = Dossier(self.dossier)
        disque.secours_remplace = lambda n: nom if n in (3, 4) else None
        console, _, _ = modele.executer(tapees, disque)
        self.assertEqual(2, vu.decode("latin-1").count(modele.RECREE % nom))
        self.assertTrue(console.startswith(vu.decode("latin-1")),
                        vu[-300:])
        self.garde(oeufs[:4])
        r, stockes = self.verifier(b"o\n" + modele.session(oeufs[4:], "f.csv"))
        self.assertIn("Reprendre le comptage de %s (4 oeufs)\n" % nom,
                      r.console)
        self.assertEqual(oeufs, stockes)
        self.assertEqual(modele.octets_fichier(oeufs), r.lire("f.csv"))

    def secours_seul(self):
        """The name of the one recovery file in the folder."""
        secours = [f for f in os.listdir(self.dossier) if SECOURS.match(f)]
        self.assertEqual(1, len(secours), os.listdir(self.dossier))
        return secours[0]

    def test_only_the_programs_own_companions_go(self):
        """At start, a lock's companion whose lock is free goes only when
        the program makes its name: a recovery file's once the file is
        gone, a saved file's lock on Windows left by a power cut; files
        that only end like one stay, and a link named like a killed run's
        private folder is never followed: the folder it leads to keeps its
        files."""
        laisses = ["comptage-secours-20261214-090000-p7.csv.verrou",
                   "comptage-verrou-0000abcd-0000000100000002.verrou"]
        autres = ["notes.verrou", "lot A.csv.verrou", "lot A.csv",
                  "comptage-secours-2026.csv.verrou"]
        for nom in laisses + autres:
            with open(os.path.join(self.dossier, nom), "wb") as f:
                f.write(b"" if nom in laisses else nom.encode())
        ailleurs = tempfile.mkdtemp(prefix="comptage-garde-", dir=RAM)
        self.addCleanup(shutil.rmtree, ailleurs, ignore_errors=True)
        with open(os.path.join(ailleurs, "resultats.csv"), "wb") as f:
            f.write(b"a garder")
        # Under wine a Unix link is a reparse point, as a Windows link is:
        # this relies on wine for it.
        lien = os.path.join(self.dossier, "comptage-temporaire-999999-d1")
        os.symlink(ailleurs, lien)
        r = self.lancer(modele.session(EXEMPLE, "f.csv"))
        self.assertEqual(0, r.statut, r.console[-300:])
        self.assertEqual(["resultats.csv"], os.listdir(ailleurs))
        with open(os.path.join(ailleurs, "resultats.csv"), "rb") as f:
            self.assertEqual(b"a garder", f.read())
        for nom in autres:
            with open(os.path.join(self.dossier, nom), "rb") as f:
                self.assertEqual(nom.encode(), f.read())
        self.assertEqual(sorted(autres + ["f.csv", "f.xlsx"]), sorted(
            f for f in r.fichiers() if f != os.path.basename(lien)))

    def test_a_name_of_another_run_is_never_taken(self):
        # Every name of the older form this run's start could give is
        # taken: the seconds around now. Its own name carries its process
        # number, and the others are left as they are.
        maintenant = time.time()
        pris = {time.strftime("comptage-secours-%Y%m%d-%H%M%S.csv",
                              time.localtime(maintenant + d))
                for d in range(-2, 30)}
        for nom in pris:
            with open(os.path.join(self.dossier, nom), "wb") as f:
                f.write(b"pas a moi")
        entree = modele.session(EXEMPLE, "absent/f.csv")  # ends with status 1
        r = self.lancer(entree)
        self.assertEqual(1, r.statut)
        nouveaux = [f for f in r.fichiers() if f not in pris]
        self.assertEqual(1, len(nouveaux), nouveaux)
        m = re.fullmatch(r"(comptage-secours-[0-9]{8}-[0-9]{6})-p[1-9][0-9]*"
                         r"\.csv", nouveaux[0])
        self.assertTrue(m, nouveaux)
        self.assertIn(m.group(1) + ".csv", pris)
        with open(os.path.join(self.dossier, nouveaux[0]), "rb") as f:
            self.assertEqual(modele.octets_fichier(EXEMPLE), f.read())
        for nom in pris:
            with open(os.path.join(self.dossier, nom), "rb") as f:
                self.assertEqual(b"pas a moi", f.read())

    def test_a_read_only_folder_is_said_once(self):
        if WINDOWS:
            self.skipTest("wine runs only as the owner of its prefix")
        ecrire = os.path.join(self.dossier, "ecrire")
        os.mkdir(ecrire)
        os.chmod(ecrire, 0o777)
        os.chmod(self.dossier, 0o555)
        uid = None
        if os.geteuid() == 0:  # root writes anywhere: run as nobody
            if not shutil.which("setpriv"):
                self.skipTest("setpriv is missing")
            uid = 65534
        commande = self.comme(uid, ecrire)
        entree = modele.session(EXEMPLE, "ecrire/f.csv")
        dossier = Dossier(self.dossier, lecture_seule=True)
        proc = subprocess.run(commande, input=entree, cwd=self.dossier,
                              capture_output=True, timeout=60)
        os.chmod(self.dossier, 0o755)
        console, oeufs, _ = modele.executer(entree, dossier)
        self.assertEqual(console, proc.stdout.decode("latin-1"))
        self.assertEqual(1, console.count(modele.ATTENTION))
        self.assertEqual(0, proc.returncode)
        self.assertEqual(["ecrire"], sorted(os.listdir(self.dossier)))
        self.assertEqual(["f.csv", "f.xlsx"], sorted(
            f for f in os.listdir(ecrire) if f != "comptage"))
        # Saved nowhere either: the last line says the eggs are in no file.
        entree = modele.session(EXEMPLE, "f.csv")
        os.chmod(self.dossier, 0o555)
        proc = subprocess.run(commande, input=entree, cwd=self.dossier,
                              capture_output=True, timeout=60)
        os.chmod(self.dossier, 0o755)
        dossier.cause_ecriture = lambda nom: "acces refuse"
        console, _, _ = modele.executer(entree, dossier)
        self.assertEqual(console, proc.stdout.decode("latin-1"))
        self.assertEqual(1, proc.returncode)
        self.assertTrue(console.endswith(
            "Les 5 oeufs saisis n'ont pu etre gardes dans aucun fichier.\n"))


class Coupures(Cas):
    """Every cut of the input: the run ends, and the file holds exactly the
    records confirmed before the cut; status 1, and no file, only when the
    input ends at a prompt that follows a name that gave no file."""

    def couper(self, entree, deja=None):
        """`deja`: files put in the folder before each run."""
        deja = deja or {}
        for nom, octets in deja.items():
            with open(os.path.join(self.dossier, nom), "wb") as f:
                f.write(octets)
        disque = Dossier(self.dossier)
        for i in range(len(entree) + 1):
            prefixe = entree[:i]
            for nom, octets in deja.items():
                with open(os.path.join(self.dossier, nom), "wb") as f:
                    f.write(octets)
            r = self.lancer(prefixe)
            _, oeufs, nom = modele.executer(prefixe, disque)
            # On a failure, say what the program showed and what wine said.
            prefixe = (prefixe, r.statut, r.console[-300:], r.erreurs[-2000:])
            if nom is None:
                # No file: the recovery file keeps every egg.
                self.assertEqual(1, r.statut, prefixe)
                self.assertEqual(sorted(r.secours() + list(deja)),
                                 r.fichiers(), prefixe)
                for nom, octets in deja.items():
                    self.assertEqual(octets, r.lire(nom), prefixe)
                self.assertEqual(1 if oeufs else 0, len(r.secours()), prefixe)
                for f in r.secours():
                    with open(os.path.join(self.dossier, f), "rb") as lu:
                        self.assertEqual(modele.octets_fichier(oeufs),
                                         lu.read(), prefixe)
            else:
                self.assertEqual(0, r.statut, prefixe)
                self.assertEqual(modele.octets_fichier(oeufs),
                                 r.lire(nom), prefixe)
                self.assertEqual(sorted(
                    set(os.fsdecode(os.path.basename(r.chemin(n)))
                        for n in (nom, modele.nom_classeur(nom))) | set(deja)),
                    r.fichiers(), prefixe)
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
        # Refused names, a file there kept, then replaced.
        self.couper(b"2\n1\n1\no\n0\no\nf.xlsx\nveille.csv\nnon\n"
                    b"comptage-secours-20261215-143012.csv\nveille.csv\ny\n"
                    b"o\n", {"veille.csv": b"hier"})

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
                b"\xe9", b".csv", b"a", b"A"]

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
