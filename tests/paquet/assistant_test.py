"""The Windows installer's wizard gone through as an operator goes through
it, under wine, on a virtual screen (Xvfb, with the openbox window manager),
from the keyboard (xdotool), each page waited for on the screen (ImageMagick's
import), in a wine prefix of its own:

- a silent install (/S) starts nothing: neither the program nor the guide;
- the wizard's pages: the welcome page, two pages with a header (the folder,
  then the Start menu's folder: no licence page among them), the finish
  page; closed as it opens, with its two options as they stand, it starts
  nothing either: « Lancer Comptage » and « Lire le guide » are unticked;
- both ticked, the program starts in a console of its own in the user's
  Documents\\Comptages, where the counting typed into that console is
  saved, and Notepad shows the guide LISEZMOI.txt.

Each wait has a deadline. Every check of what runs relies on wine: its
Windows processes are Linux processes, whose command line is the Windows
one and whose environment holds the prefix. A program that the installer
starts on this screen stays up (the program waits for its first egg,
Notepad for its reader): so once the installer has ended, no such process
means nothing was started.

Usage: assistant_test.py BUILD_DIR SOURCE_DIR EMULATOR ...
Exits 77 (skipped) when makensis, Xvfb, openbox, xdotool or ImageMagick's
import is absent, unless CI=true, or with COMPTAGE_SANS_LANCER set (a 32-bit
installer on a kernel that runs no 32-bit program). With COMPTAGE_IMAGES=DIR,
the pictures of the pages are left in DIR, to be looked at.
"""

import glob
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "e2e"))
import modele  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import paquet_test  # noqa: E402

BUILD = SOURCE = None
EMULATEUR = []
DELAI = 120  # seconds for a page, a window, a file or a process
OUTILS = ["makensis", "Xvfb", "openbox", "xdotool", "import"]
TITRE = "Installation de Comptage"
PROGRAMME = "\\programs\\comptage\\comptage.exe"  # as wine names it, lower


def attendre(quoi, condition, delai=DELAI):
    """What `condition` returns once it is true, asked again and again
    until `delai` seconds have passed."""
    fin = time.monotonic() + delai
    while True:
        resultat = condition()
        if resultat:
            return resultat
        if time.monotonic() > fin:
            raise AssertionError("waited %d s for %s" % (delai, quoi))
        time.sleep(0.2)


def ecran_virtuel():
    """(the Xvfb process, its display), the display said by Xvfb itself
    once it takes clients."""
    lu, ecrit = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(ecrit), "-screen", "0",
                             "1024x768x24", "-nolisten", "tcp"],
                            pass_fds=(ecrit,), stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    os.close(ecrit)
    numero = b""
    fin = time.monotonic() + DELAI
    while not numero.endswith(b"\n"):
        reste = fin - time.monotonic()
        if reste <= 0 or not select.select([lu], [], [], reste)[0]:
            raise AssertionError("Xvfb did not start")
        lus = os.read(lu, 16)
        if not lus:
            raise AssertionError("Xvfb stopped at its start")
        numero += lus
    os.close(lu)
    return xvfb, ":" + numero.decode().strip()


class Image:
    """A window's picture (PPM), its pixels as rows of RGB bytes."""

    def __init__(self, ppm):
        champs = ppm.split(maxsplit=4)
        if champs[0] != b"P6" or champs[3] != b"255":
            raise AssertionError("not a picture import makes: %r" % ppm[:20])
        self.largeur, self.hauteur = int(champs[1]), int(champs[2])
        self.pixels = champs[4]

    def __eq__(self, autre):
        return isinstance(autre, Image) and self.pixels == autre.pixels

    def zone(self, x0, y0, x1, y1):
        """The pixels of a part, its corners as fractions of the picture."""
        ligne = self.largeur * 3
        return b"".join(
            self.pixels[y * ligne + int(x0 * self.largeur) * 3:
                        y * ligne + int(x1 * self.largeur) * 3]
            for y in range(int(y0 * self.hauteur), int(y1 * self.hauteur)))

    def cote(self):
        """The wizard's left side, where the welcome and finish pages have
        their picture and the other pages their text."""
        return self.zone(0.02, 0.25, 0.3, 0.75)

    def dessinee(self):
        """Drawn, not a window still blank: many colours in it."""
        return len({self.pixels[i:i + 3]
                    for i in range(0, len(self.pixels) - 2, 3 * 61)}) > 8


class Assistant(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        subprocess.run(["cpack", "-G", "NSIS"], cwd=BUILD, check=True,
                       capture_output=True, timeout=600)
        nom = paquet_test.cpack("CPACK_PACKAGE_FILE_NAME", BUILD)
        cls.installeur = os.path.join(BUILD, nom + ".exe")
        cls.dossier = tempfile.mkdtemp(prefix="comptage-assistant-")
        cls.prefixe = os.path.join(cls.dossier, "wine")
        maison = os.path.join(cls.dossier, "maison")
        os.mkdir(maison)
        # No Mono, Gecko or menu entries: nothing asked, nothing outside.
        cls.env = dict(os.environ, WINEPREFIX=cls.prefixe, HOME=maison,
                       WINEDEBUG="-all",
                       WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;"
                                        "mshtml=d")
        cls.env.pop("DISPLAY", None)
        cls.wineserver = shutil.which(
            "wineserver", path=os.path.dirname(EMULATEUR[0]) + os.pathsep +
            os.environ.get("PATH", ""))
        cls.xvfb = cls.openbox = None
        try:
            subprocess.run(EMULATEUR + ["wineboot", "-i"], env=cls.env,
                           check=True, capture_output=True, timeout=300)
            # A .txt file opens in Notepad, as on every Windows; a new wine
            # prefix knows no program for it.
            subprocess.run(EMULATEUR + ["reg", "add", "HKCR\\.txt", "/ve",
                                        "/d", "txtfile", "/f"],
                           env=cls.env, check=True, capture_output=True,
                           timeout=120)
            cls.xvfb, ecran = ecran_virtuel()
            cls.env["DISPLAY"] = ecran
            cls.openbox = subprocess.Popen(["openbox"], env=cls.env,
                                           stdout=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL)
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        if cls.wineserver:  # this prefix's programs alone
            subprocess.run([cls.wineserver, "-k"], env=cls.env,
                           capture_output=True, timeout=120)
        for p in (cls.openbox, cls.xvfb):
            if p:
                p.terminate()
                p.wait(timeout=60)
        shutil.rmtree(cls.dossier, ignore_errors=True)

    # What the screen shows, and the keys.

    def xdotool(self, *args):
        return subprocess.run(["xdotool"] + list(args), env=self.env,
                              capture_output=True, text=True,
                              timeout=60).stdout.split()

    def fenetre(self, nom):
        """The id of the first window whose name holds `nom`."""
        return attendre("a window named " + nom,
                        lambda: self.xdotool("search", "--name", nom))[0]

    def touches(self, fenetre, *touches):
        self.xdotool("windowactivate", "--sync", fenetre)
        self.xdotool("key", "--clearmodifiers", *touches)

    def photo(self, fenetre):
        ppm = subprocess.run(["import", "-window", fenetre, "-depth", "8",
                              "ppm:-"], env=self.env, capture_output=True,
                             timeout=60)
        return Image(ppm.stdout) if ppm.returncode == 0 else None

    def garder(self, fenetre, nom):
        """With COMPTAGE_IMAGES=DIR, the window's picture as DIR/NOM.png."""
        images = os.environ.get("COMPTAGE_IMAGES")
        if images:
            os.makedirs(images, exist_ok=True)
            subprocess.run(["import", "-window", fenetre,
                            os.path.join(images, nom + ".png")],
                           env=self.env, check=True, timeout=60)

    def page(self, fenetre, quoi, avant=None, cote=None):
        """The wizard's picture once it shows a page other than `avant`,
        drawn and still (the same picture twice in a row), with the
        welcome page's side picture (cote) when it is given."""
        dernier = None

        def tenue():
            nonlocal dernier
            image = self.photo(fenetre)
            pareille, dernier = image == dernier, image
            if (image is None or not pareille or image == avant or
                    not image.dessinee()):
                return None
            if cote is not None and image.cote() != cote:
                return None
            return image
        return attendre(quoi, tenue)

    # What runs.

    def lances(self):
        """The command lines of this prefix's processes that run the
        installed program or Notepad."""
        trouves = []
        marque = ("WINEPREFIX=" + self.prefixe).encode()
        for pid in os.listdir("/proc"):
            try:
                with open("/proc/%s/environ" % pid, "rb") as f:
                    if marque not in f.read().split(b"\0"):
                        continue
                with open("/proc/%s/cmdline" % pid, "rb") as f:
                    ligne = f.read().replace(b"\0", b" ").decode(
                        "utf-8", "replace").strip()
            except (OSError, ValueError):
                continue
            if PROGRAMME in ligne.lower() or "notepad" in ligne.lower():
                trouves.append(ligne)
        return sorted(trouves)

    def comptages(self):
        """The user's Documents\\Comptages, as a path here."""
        trouves = glob.glob(os.path.join(self.prefixe, "drive_c", "users",
                                         "*", "Documents", "Comptages"))
        self.assertEqual(1, len(trouves), trouves)
        return trouves[0]

    def jusqu_a_la_fin(self, photos=False):
        """The installer started and taken to its finish page from the
        keyboard, each page waited for; (the installer, its window, the
        finish page's picture)."""
        installeur = subprocess.Popen(EMULATEUR + [self.installeur],
                                      env=self.env,
                                      stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: installeur.poll() is not None or
                        installeur.kill())
        fen = self.fenetre(TITRE)
        bienvenue = self.page(fen, "the welcome page")
        if photos:
            self.garder(fen, "1-bienvenue")
        self.touches(fen, "Return")
        dossier = self.page(fen, "the page after the welcome", bienvenue)
        self.assertNotEqual(bienvenue.cote(), dossier.cote())
        if photos:
            self.garder(fen, "2-dossier")
        self.touches(fen, "Return")
        menu = self.page(fen, "the page after the folder's", dossier)
        self.assertNotEqual(bienvenue.cote(), menu.cote())
        if photos:
            self.garder(fen, "3-menu")
        # « Installer »: the files go in, then the finish page, beside the
        # same picture as the welcome page. Had a page more come before
        # the Start menu's (a licence), this would be that menu's page.
        self.touches(fen, "Return")
        fin = self.page(fen, "the finish page after the Start menu's",
                        menu, cote=bienvenue.cote())
        self.assertNotEqual(bienvenue, fin)
        if photos:
            self.garder(fen, "4-fin")
        return installeur, fen, fin

    def test_1_a_silent_install_starts_nothing(self):
        installeur = subprocess.run(EMULATEUR + [self.installeur, "/S"],
                                    env=self.env, capture_output=True,
                                    timeout=300)
        self.assertEqual(0, installeur.returncode)
        self.assertEqual([], self.lances())
        self.assertEqual([], os.listdir(self.comptages()))

    def test_2_the_pages_and_both_options_unticked(self):
        installeur, fen, _ = self.jusqu_a_la_fin(photos=True)
        self.touches(fen, "Return")  # « Fermer », the options untouched
        self.assertEqual(0, installeur.wait(timeout=DELAI))
        self.assertEqual([], self.lances())
        self.assertEqual([], self.xdotool("search", "--name",
                                          "comptage.exe|LISEZMOI"))
        self.assertEqual([], os.listdir(self.comptages()))

    def test_3_both_options_ticked(self):
        installeur, fen, fin = self.jusqu_a_la_fin()
        # The first option has the focus; the second is the next control.
        self.touches(fen, "space")
        lancer = self.page(fen, "« Lancer Comptage » ticked", fin)
        self.touches(fen, "Tab", "space")
        self.page(fen, "« Lire le guide » ticked", lancer)
        self.garder(fen, "5-fin-cochee")
        self.touches(fen, "Return")
        self.assertEqual(0, installeur.wait(timeout=DELAI))

        self.fenetre("LISEZMOI")
        lances = self.lances()
        self.assertEqual(2, len(lances), lances)
        self.assertTrue(any(PROGRAMME in c.lower() for c in lances), lances)
        self.assertTrue(any("notepad" in c.lower() and "lisezmoi.txt" in
                            c.lower() for c in lances), lances)
        # The guide's counting typed into the program's console: it is
        # saved in Documents\Comptages, the working folder the installer
        # gave it, as the Start menu's shortcut does.
        console = self.fenetre("comptage.exe")
        self.garder("root", "6-lances")
        self.xdotool("windowactivate", "--sync", console)
        for ligne in modele.session(modele.EXEMPLE,
                                    "f.csv").decode().splitlines():
            # Each line, then Return (a typed line feed is Ctrl-J there).
            self.xdotool("type", "--delay", "30", ligne)
            self.xdotool("key", "Return")
        comptages = self.comptages()
        attendu = modele.octets_fichier(modele.EXEMPLE)

        def enregistre():
            try:
                with open(os.path.join(comptages, "f.csv"), "rb") as f:
                    return f.read() == attendu and os.path.exists(
                        os.path.join(comptages, "f.xlsx"))
            except OSError:
                return False
        try:
            attendre("f.csv in Documents\\Comptages", enregistre)
        finally:  # the console as it stands, saved or not
            self.garder("root", "7-console")
        self.assertEqual(["f.csv", "f.xlsx"], sorted(os.listdir(comptages)))
        # « Appuyer sur Entree pour fermer cette fenetre. »
        self.touches(console, "Return")
        attendre("the program's end",
                 lambda: not any(PROGRAMME in c.lower()
                                 for c in self.lances()))


if __name__ == "__main__":
    BUILD, SOURCE = sys.argv[1], sys.argv[2]
    EMULATEUR = sys.argv[3:]
    if os.environ.get("COMPTAGE_SANS_LANCER"):
        print("assistant_test: this machine's kernel runs no 32-bit program;"
              " skipped")
        sys.exit(77)
    manquants = [o for o in OUTILS if not shutil.which(o)]
    if manquants:
        texte = ("assistant_test: %s missing (Debian: nsis, xvfb, openbox,"
                 " xdotool, imagemagick)" % ", ".join(manquants))
        if os.environ.get("CI") == "true":
            sys.exit(texte)
        print(texte + "; skipped")
        sys.exit(77)
    unittest.main(argv=[sys.argv[0]], verbosity=2)
