"""The program at a real terminal: standard input and output are a
pseudo-terminal, and every answer is typed only once its prompt is on the
screen, as an operator does. A Windows build runs under wine, whose console
then draws on that terminal and hands typed characters over in its input
code page.

A short session of two eggs is saved under names with accents: the file must
bear exactly the name typed (UTF-8 on this side), hold exactly the export's
bytes, and the run must end with status 0.

Usage: console_test.py PROGRAM [EMULATOR ...] [-- unittest options]
"""

import fcntl
import os
import pty
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "e2e"))
import modele  # noqa: E402

COMMANDE = []
EMULE = False    # run through an emulator (wine)
ATTENTE = 60     # seconds for one prompt to appear; a hung run fails
CALME = 0.3      # quiet time after a prompt before typing, as a person does

# Wine's console draws a prompt's trailing spaces as moves of the cursor to
# the right, and hides the cursor while it draws.
A_DROITE = re.compile(rb"\x1b\[([0-9]*)C")
ECHAPPEMENTS = re.compile(rb"\x1b\[[0-9;?]*[A-Za-z]")


def ecran(octets):
    """What a person reads of the terminal's bytes: no escapes, no CR."""
    octets = A_DROITE.sub(lambda m: b" " * int(m.group(1) or 1), octets)
    return ECHAPPEMENTS.sub(b"", octets).replace(b"\r", b"").decode(
        "utf-8", "replace")


def terminal_de_controle():
    """In the child, after setsid: the pseudo-terminal becomes its
    controlling terminal, so that Ctrl-C typed there interrupts it."""
    fcntl.ioctl(0, termios.TIOCSCTTY, 0)


class Terminal:
    """One run of the program on a pseudo-terminal of its own."""

    def __init__(self, dossier, arguments=()):
        self.maitre, esclave = pty.openpty()
        env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8",
                   WINEDEBUG="-all")
        self.proc = subprocess.Popen(COMMANDE + list(arguments), cwd=dossier,
                                     stdin=esclave,
                                     stdout=esclave, stderr=esclave, env=env,
                                     start_new_session=True,
                                     preexec_fn=terminal_de_controle)
        os.close(esclave)
        self.recu = b""   # everything the terminal showed
        self.lu = 0       # how much of it the prompts have matched

    def _lire(self, delai):
        pret, _, _ = select.select([self.maitre], [], [], delai)
        if not pret:
            return False
        try:
            morceau = os.read(self.maitre, 4096)
        except OSError:  # the program has ended and closed the terminal
            morceau = b""
        if not morceau:
            return None
        self.recu += morceau
        return True

    def attendre(self, invite):
        """Waits until `invite` (without its trailing spaces) is on the
        screen after what was matched before, then for a quiet moment."""
        invite = invite.rstrip(" ")
        fin = time.monotonic() + ATTENTE
        while invite not in ecran(self.recu)[self.lu:]:
            reste = fin - time.monotonic()
            if reste <= 0 or not self._lire(reste):
                raise AssertionError("prompt %r never came; screen ends %r"
                                     % (invite, ecran(self.recu)[-300:]))
        while self._lire(CALME):
            pass
        texte = ecran(self.recu)
        self.lu = texte.index(invite, self.lu) + len(invite)

    def taper(self, texte):
        if EMULE:
            # Wine's console reads the terminal in raw mode, which it sets
            # at its own pace: a line typed before that is echoed by the
            # terminal and its Entree never reaches the program as Entree.
            fin = time.monotonic() + ATTENTE
            while termios.tcgetattr(self.maitre)[3] & termios.ICANON:
                if time.monotonic() > fin:
                    raise AssertionError("wine's console never took the "
                                         "terminal")
                time.sleep(0.05)
        os.write(self.maitre, texte.encode("utf-8") + b"\r")  # Entree

    def terminer(self):
        """Reads to the end; returns the exit status."""
        fin = time.monotonic() + ATTENTE
        while time.monotonic() < fin and self._lire(fin - time.monotonic()):
            pass
        try:
            return self.proc.wait(timeout=max(1, fin - time.monotonic()))
        except subprocess.TimeoutExpired:
            raise AssertionError("the program did not end; screen ends %r"
                                 % ecran(self.recu)[-300:])

    def fermer(self):
        if self.proc.poll() is None:
            os.killpg(self.proc.pid, signal.SIGKILL)
            self.proc.wait()
        os.close(self.maitre)


OEUFS = [(3, 2, 6), (1, 5, 0)]
PAUSE = "\nAppuyer sur Entree pour fermer cette fenetre."


def dialogue(nom):
    """(prompt, answer) pairs of the session: two eggs, the first answered
    "yes" before "o" (the question asked again must be on the screen
    before the program waits), the stop, a name."""
    pas = []
    for n, (stade, av, ar) in enumerate(OEUFS, 1):
        pas += [("Oeuf: %d, Stade = " % n, str(stade)),
                (">>> Cellules AV: ", str(av)),
                (">>> Cellules AR: ", str(ar))]
        if n == 1:
            pas.append(("(n pour non, o pour oui) ?  ", "yes"))
        pas.append(("(n pour non, o pour oui) ?  ", "o"))
    pas += [("Oeuf: %d, Stade = " % (len(OEUFS) + 1), "0"),
            ("(n pour non, o pour oui) ?  ", "o"),
            ("pour enregistrement du comptage : ", nom)]
    return pas


class Dossier(modele.Disque):
    """The run's folder, for the paths the program shows: under wine the
    drive Z:, which wine maps to /."""

    def __init__(self, dossier):
        self.dossier = dossier

    def chemin(self, nom):
        nom = nom.decode("utf-8")
        if EMULE:
            chemin = "Z:" + self.dossier.replace("/", "\\") + "\\" + nom
        else:
            chemin = os.path.join(os.path.realpath(self.dossier), nom)
        return chemin.encode("utf-8")


def attendu(nom, dossier):
    """The screen of the session: the model's console, each answer echoed
    after its prompt and ended by the line break of Entree."""
    pas = dialogue(nom)
    console, _, _ = modele.executer(
        "".join(r + "\n" for _, r in pas).encode("utf-8"), Dossier(dossier))
    console = console.encode("latin-1").decode("utf-8")  # the model's bytes
    ecrit, debut = [], 0
    for invite, reponse in pas:
        fin = console.index(invite, debut) + len(invite)
        ecrit += [console[debut:fin], reponse + "\n"]
        debut = fin
    return "".join(ecrit) + console[debut:]


def tasse(texte):
    """Blanks compared loosely: a terminal may draw a tab or a prompt's
    trailing spaces as cursor moves."""
    return re.sub(r"[ \t]*\n", "\n", re.sub(r"[ \t]+", " ", texte))


class Console(unittest.TestCase):
    def test_typed_names_name_the_file_as_typed(self):
        for nom in ["résumé-déc.csv", "leçon-à-part.csv", "comptage été 2026.csv",
                    "comptage œufs été.csv", "αβγ œufs.csv", "comptage-15.csv"]:
            with self.subTest(nom=nom):
                dossier = tempfile.mkdtemp(prefix="comptage-console-")
                terminal = Terminal(dossier)
                try:
                    for invite, reponse in dialogue(nom):
                        terminal.attendre(invite)
                        terminal.taper(reponse)
                    if EMULE:
                        # Wine's console on a terminal is the program's
                        # alone, as a double-clicked window: it waits for
                        # Entree, and the operator presses it.
                        terminal.attendre(PAUSE)
                        terminal.taper("")
                    statut = terminal.terminer()
                    fichiers = os.listdir(os.fsencode(dossier))
                    xlsx = nom[:-len(".csv")] + ".xlsx"
                    self.assertEqual(sorted([nom.encode("utf-8"),
                                             xlsx.encode("utf-8")]),
                                     sorted(fichiers))
                    with open(os.path.join(dossier, nom), "rb") as f:
                        self.assertEqual(modele.octets_fichier(OEUFS),
                                         f.read())
                    self.assertEqual(0, statut)
                    vu, voulu = ecran(terminal.recu), attendu(nom, dossier)
                    if EMULE:
                        voulu += PAUSE + "\n"
                    self.assertEqual(tasse(voulu), tasse(vu))
                finally:
                    terminal.fermer()
                    shutil.rmtree(dossier, ignore_errors=True)


    def test_a_saved_counting_named_on_the_command_line(self):
        """A name no ANSI code page holds, on the command line (under wine:
        its UTF-16 command line, read at its console in UTF-8): the counting
        goes on at egg 3 and Entree saves it in its place."""
        nom = "αβγ œufs.csv"
        dossier = tempfile.mkdtemp(prefix="comptage-console-")
        with open(os.path.join(dossier, nom), "wb") as f:
            f.write(modele.octets_fichier(OEUFS))
        terminal = Terminal(dossier, [nom])
        try:
            terminal.attendre("Reprise du comptage de %s : 2 oeufs deja "
                              "saisis." % nom)
            for invite, reponse in [("Oeuf: 3, Stade = ", "4"),
                                    (">>> Cellules AV: ", "7"),
                                    (">>> Cellules AR: ", "1"),
                                    ("(n pour non, o pour oui) ?  ", "o"),
                                    ("Oeuf: 4, Stade = ", "0"),
                                    ("(n pour non, o pour oui) ?  ", "o"),
                                    # the path may wrap at the screen's
                                    # edge: its end alone
                                    ("csv) : ", ""),
                                    ("Le remplacer (n pour non, o pour oui) ?"
                                     "  ", "o")]:
                terminal.attendre(invite)
                terminal.taper(reponse)
            terminal.attendre("Classeur enregistre : ")
            if EMULE:
                terminal.attendre(PAUSE)
                terminal.taper("")
            self.assertEqual(0, terminal.terminer())
            with open(os.path.join(dossier, nom), "rb") as f:
                self.assertEqual(modele.octets_fichier(OEUFS + [(4, 7, 1)]),
                                 f.read())
            self.assertEqual(sorted([nom, "αβγ œufs.xlsx"]),
                             sorted(os.listdir(dossier)))
        finally:
            terminal.fermer()
            shutil.rmtree(dossier, ignore_errors=True)

    def interrompre(self, terminal, oeufs, dossier):
        """Ctrl-C at the prompt after `oeufs`: the program stops at once,
        and the recovery file holds them, the export's bytes; beside it on
        Linux the companion of its lock, which the kill left."""
        terminal.attendre("Oeuf: %d, Stade = " % (len(oeufs) + 1))
        if EMULE:
            # Wine's console takes the terminal raw and does not turn a
            # typed Ctrl-C into its Ctrl-C event: the interrupt it would
            # send is sent here, as the terminal would.
            os.killpg(terminal.proc.pid, signal.SIGINT)
        else:
            os.write(terminal.maitre, b"\x03")  # Ctrl-C
        statut = terminal.terminer()
        # Stopped at once: nothing after the prompt, no export.
        self.assertTrue(ecran(terminal.recu).rstrip(" ^C").endswith(
            "Oeuf: %d, Stade =" % (len(oeufs) + 1)))
        if not EMULE:  # wine's loader has an exit status of its own
            self.assertEqual(-signal.SIGINT, statut)
        # Windows deletes the companion once the process is gone, which
        # under wine may be a moment after it ended: waited for.
        limite = time.monotonic() + 30
        while True:
            fichiers = sorted(os.listdir(dossier))
            self.assertRegex(fichiers[0],
                             r"^comptage-secours-[0-9]{8}-[0-9]{6}-p[1-9][0-9]*\.csv$")
            # On Linux, the companions of its lock and of the lock over
            # its temporary names, which the kill left.
            compagnon = [] if EMULE else [
                fichiers[0] + ".verrou",
                "comptage-temporaire-%d.verrou" % terminal.proc.pid]
            if [fichiers[0]] + compagnon == fichiers or \
                    time.monotonic() > limite:
                break
            time.sleep(0.05)
        self.assertEqual([fichiers[0]] + compagnon, fichiers)
        with open(os.path.join(dossier, fichiers[0]), "rb") as f:
            self.assertEqual(modele.octets_fichier(oeufs), f.read())

    def test_ctrl_c_keeps_every_confirmed_egg_and_it_goes_on(self):
        """Ctrl-C after the second egg keeps both; started again and
        answered o, the counting goes on at egg 3; Ctrl-C after it keeps
        the three."""
        dossier = tempfile.mkdtemp(prefix="comptage-console-")
        terminal = Terminal(dossier)
        try:
            for invite, reponse in dialogue("x")[:len(OEUFS) * 4 + 1]:
                terminal.attendre(invite)
                terminal.taper(reponse)
            self.interrompre(terminal, OEUFS, dossier)
            terminal.fermer()
            terminal = Terminal(dossier)
            troisieme = (2, 4, 4)
            for invite, reponse in [
                    # The offer, then the line that says where it stood
                    # (which wine's console may wrap), then the question.
                    (" (2 oeufs)\nCommence le ", None),
                    ("(n pour non, o pour oui) ?  ", "o"),
                    # After "Reprise du comptage de NAME : 2 oeufs deja
                    # saisis.", which wine's console wraps at 80 columns.
                    ("Oeuf: 3, Stade = ", str(troisieme[0])),
                    (">>> Cellules AV: ", str(troisieme[1])),
                    (">>> Cellules AR: ", str(troisieme[2])),
                    ("(n pour non, o pour oui) ?  ", "o")]:
                terminal.attendre(invite)
                if reponse is not None:
                    terminal.taper(reponse)
            self.interrompre(terminal, OEUFS + [troisieme], dossier)
        finally:
            terminal.fermer()
            shutil.rmtree(dossier, ignore_errors=True)


if __name__ == "__main__":
    args = sys.argv[1:]
    fin = args.index("--") if "--" in args else len(args)
    COMMANDE = [args[0]] if fin == 1 else args[1:fin] + [args[0]]
    EMULE = fin > 1
    unittest.main(argv=[sys.argv[0]] + args[fin + 1:], verbosity=2)
