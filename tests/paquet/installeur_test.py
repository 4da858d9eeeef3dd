"""The Windows installer of a build (cpack -G NSIS): the script CPack made
(its pages, no licence among them, in French; the finish page's two
options, unticked), and the installer tried under wine as a
user without administrator rights would: a silent install (/S) puts the
program, the guide and the examples in %LOCALAPPDATA%\\Programs\\Comptage;
the Start menu's « Comptage » shortcut starts that program in the user's
Documents\\Comptages, which the installer made, and the program run there
writes its files there; a silent uninstall removes the program and its
shortcuts, and leaves Documents\\Comptages with the countings.

Usage: installeur_test.py BUILD_DIR SOURCE_DIR EMULATOR ...
Exits 77 (skipped) when makensis is absent, unless CI=true. With
COMPTAGE_SANS_LANCER set (a 32-bit installer on a kernel that runs no
32-bit program), the installer is built and what it holds is listed.
"""

import glob
import os
import re
import shutil
import struct
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "e2e"))
import modele  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import paquet_test  # noqa: E402


def cpack(variable):
    """A setting of this build's CPackConfig.cmake."""
    return paquet_test.cpack(variable, BUILD)

BUILD = SOURCE = None
EMULATEUR = []
ATTENTE = 120  # seconds for the uninstaller, which runs on its own


def lire_raccourci(chemin):
    """(target, working folder) of a Windows shortcut (.lnk, MS-SHLLINK):
    the target from its LinkInfo, the folder from its StringData."""
    with open(chemin, "rb") as f:
        d = f.read()
    if struct.unpack_from("<I", d, 0)[0] != 0x4C:
        raise AssertionError("%s is not a shortcut" % chemin)
    drapeaux = struct.unpack_from("<I", d, 20)[0]
    p = 76
    if drapeaux & 0x1:  # an item ID list
        p += 2 + struct.unpack_from("<H", d, p)[0]
    cible = None
    if drapeaux & 0x2:  # LinkInfo: the local base path
        taille, entete, _, _, base = struct.unpack_from("<IIIII", d, p)
        if entete >= 0x24:  # in UTF-16 too
            debut = p + struct.unpack_from("<I", d, p + 28)[0]
            fin = debut
            while d[fin:fin + 2] != b"\0\0":
                fin += 2
            cible = d[debut:fin].decode("utf-16-le")
        else:
            cible = d[p + base:d.index(b"\0", p + base)].decode("latin-1")
        p += taille
    unicode = drapeaux & 0x80
    chaines = {}
    for bit, nom in [(0x4, "nom"), (0x8, "relatif"), (0x10, "dossier"),
                     (0x20, "arguments"), (0x40, "icone")]:
        if drapeaux & bit:
            n = struct.unpack_from("<H", d, p)[0] * (2 if unicode else 1)
            texte = d[p + 2:p + 2 + n]
            p += 2 + n
            chaines[nom] = texte.decode(
                "utf-16-le" if unicode else "latin-1").rstrip("\0")
    return cible, chaines.get("dossier")


def windows(chemin, racine):
    """The Windows path (C:\\...) of `chemin`, a path under the prefix's
    drive_c `racine`."""
    return "C:\\" + os.path.relpath(chemin, racine).replace("/", "\\")


class Installeur(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        subprocess.run(["cpack", "-G", "NSIS"], cwd=BUILD, check=True,
                       capture_output=True, timeout=600)
        cls.installeur = os.path.join(
            BUILD, cpack("CPACK_PACKAGE_FILE_NAME") + ".exe")

    def test_what_it_holds(self):
        """The installer is a Windows program of the build's processor, and
        holds the program, the guide and the examples."""
        with open(self.installeur, "rb") as f:
            entete = f.read(4096)
        pe = struct.unpack_from("<I", entete, 0x3C)[0]
        machine = struct.unpack_from("<H", entete, pe + 4)[0]
        self.assertEqual(b"PE\0\0", entete[pe:pe + 4])
        self.assertIn(machine, (0x14C, 0x8664))  # i386 (its stub), amd64
        stub_64 = cpack("CPACK_COMPTAGE_NSIS_CIBLE") \
            == "amd64-unicode"
        self.assertEqual(0x8664 if stub_64 else 0x14C, machine)
        prepare = glob.glob(os.path.join(BUILD, "_CPack_Packages", "*",
                                         "NSIS", "*", ""))
        self.assertEqual(1, len(prepare), prepare)
        contenu = sorted(os.listdir(prepare[0]))
        print("\n".join(["the installer holds:"] + contenu))
        self.assertEqual(["LISEZMOI.txt", "comptage.exe", "exemple.csv",
                          "exemple.xlsx"], contenu)

    def test_the_wizard_s_script(self):
        """The script CPack made of cmake/NSIS.template.in: the wizard's
        pages without a licence, in French alone; its last page offers the
        program, started in the Start menu shortcut's working folder, and
        the guide, neither ticked."""
        scripts = glob.glob(os.path.join(BUILD, "_CPack_Packages", "*",
                                         "NSIS", "project.nsi"))
        self.assertEqual(1, len(scripts), scripts)
        with open(scripts[0], encoding="utf-8-sig") as f:
            script = f.read()
        self.assertEqual(["MUI_PAGE_WELCOME", "MUI_PAGE_DIRECTORY",
                          "MUI_PAGE_STARTMENU", "MUI_PAGE_INSTFILES",
                          "MUI_PAGE_FINISH"],
                         re.findall(r"^\s*!insertmacro (MUI_PAGE_\w+)",
                                    script, re.M))
        self.assertNotIn("LICENSE", script.upper())
        self.assertEqual(["French"],
                         re.findall(r'MUI_LANGUAGE "(\w+)"', script))
        self.assertEqual(
            [("RUN", ""), ("RUN_TEXT", '"Lancer Comptage"'),
             ("RUN_FUNCTION", "LancerComptage"), ("RUN_NOTCHECKED", ""),
             ("SHOWREADME", '"$INSTDIR\\LISEZMOI.txt"'),
             ("SHOWREADME_TEXT", '"Lire le guide"'),
             ("SHOWREADME_NOTCHECKED", "")],
            re.findall(r"^\s*!define MUI_FINISHPAGE_(\w+) ?(.*)$", script,
                       re.M))
        # The Start menu's « Comptage »: its working folder, then the link.
        raccourci = re.search(
            r'CreateDirectory "([^"]+)"\s+SetOutPath "\1"\s+'
            r'CreateShortCut "\$SMPROGRAMS\\\$STARTMENU_FOLDER\\'
            r'Comptage\.lnk" "([^"]+)"', script)
        self.assertIsNotNone(raccourci)
        lancer = re.search(r"^Function LancerComptage$(.*?)^FunctionEnd$",
                           script, re.M | re.S)
        self.assertIsNotNone(lancer)
        self.assertEqual(
            ['CreateDirectory "%s"' % raccourci.group(1),
             'SetOutPath "%s"' % raccourci.group(1),
             "Exec '\"%s\"'" % raccourci.group(2), 'SetOutPath "$INSTDIR"'],
            [l.strip() for l in lancer.group(1).strip().split("\n")])
        self.assertEqual("$DOCUMENTS\\Comptages", raccourci.group(1))

    def test_the_program_s_icon_and_version(self):
        """comptage.exe carries the icon and its version, in French, as
        Explorer shows them."""
        with open(os.path.join(BUILD, "comptage.exe"), "rb") as f:
            programme = f.read()
        version = cpack("CPACK_PACKAGE_VERSION")
        for cle, valeur in [("FileDescription",
                             "Comptage des cellules aux pôles des œufs"),
                            ("FileVersion", version), ("ProductName",
                                                       "Comptage"),
                            ("ProductVersion", version)]:
            texte = (cle + "\0").encode("utf-16-le")
            ici = programme.find(texte)
            self.assertGreater(ici, 0, cle)
            self.assertIn((valeur + "\0").encode("utf-16-le"),
                          programme[ici:ici + 200], cle)
        with open(os.path.join(SOURCE, "res", "comptage.ico"), "rb") as f:
            icone = f.read()
        nombre = struct.unpack_from("<H", icone, 4)[0]
        for i in range(nombre):
            taille, debut = struct.unpack_from("<II", icone, 6 + 16 * i + 8)
            self.assertIn(icone[debut:debut + taille], programme)

    @unittest.skipIf(os.environ.get("COMPTAGE_SANS_LANCER"),
                     "this machine's kernel runs no 32-bit program")
    def test_install_use_and_uninstall(self):
        prefixe = os.environ.get("WINEPREFIX",
                                 os.path.expanduser("~/.wine"))
        env = dict(os.environ, WINEDEBUG="-all")
        # What an earlier run of this test left in the prefix goes first.
        for reste in glob.glob(os.path.join(prefixe, "drive_c", "users", "*",
                                            "Documents", "Comptages")):
            shutil.rmtree(reste)
        lancer = subprocess.run(EMULATEUR + [self.installeur, "/S"], env=env,
                                capture_output=True, timeout=300)
        self.assertEqual(0, lancer.returncode, lancer.stderr[-500:])
        racine = os.path.join(prefixe, "drive_c")
        profils = glob.glob(os.path.join(racine, "users", "*", "AppData",
                                         "Local", "Programs", "Comptage"))
        self.assertEqual(1, len(profils), profils)
        programme = profils[0]
        profil = os.path.dirname(os.path.dirname(os.path.dirname(
            os.path.dirname(programme))))
        self.assertEqual(["LISEZMOI.txt", "Uninstall.exe", "comptage.exe",
                          "exemple.csv", "exemple.xlsx"],
                         sorted(os.listdir(programme)))
        with open(os.path.join(programme, "exemple.csv"), "rb") as f:
            self.assertEqual(modele.octets_fichier(modele.EXEMPLE), f.read())

        menu = os.path.join(profil, "AppData", "Roaming", "Microsoft",
                            "Windows", "Start Menu", "Programs", "Comptage")
        comptages = os.path.join(profil, "Documents", "Comptages")
        self.assertTrue(os.path.isdir(comptages))
        cible, dossier = lire_raccourci(os.path.join(menu, "Comptage.lnk"))
        self.assertEqual(windows(os.path.join(programme, "comptage.exe"),
                                 racine).lower(), cible.lower())
        self.assertEqual(windows(comptages, racine).lower(), dossier.lower())
        # « Envoyer vers »: the program, in the same working folder.
        envoyer = os.path.join(profil, "AppData", "Roaming", "Microsoft",
                               "Windows", "SendTo", "Comptage.lnk")
        cible, dossier = lire_raccourci(envoyer)
        self.assertEqual(windows(os.path.join(programme, "comptage.exe"),
                                 racine).lower(), cible.lower())
        self.assertEqual(windows(comptages, racine).lower(), dossier.lower())
        cible, _ = lire_raccourci(os.path.join(menu,
                                               "Guide de Comptage.lnk"))
        self.assertEqual(windows(os.path.join(programme, "LISEZMOI.txt"),
                                 racine).lower(), cible.lower())

        # Started as the shortcut starts it: the files go in its folder.
        run = subprocess.run(
            EMULATEUR + [os.path.join(programme, "comptage.exe")],
            input=modele.session(modele.EXEMPLE, "f.csv"), cwd=comptages,
            env=env, capture_output=True, timeout=120)
        self.assertEqual(0, run.returncode, run.stdout[-500:])
        self.assertEqual(["f.csv", "f.xlsx"], sorted(os.listdir(comptages)))
        with open(os.path.join(comptages, "f.csv"), "rb") as f:
            self.assertEqual(modele.octets_fichier(modele.EXEMPLE), f.read())

        # Two files sent to it from another folder arrive as whole paths,
        # spaces kept: their comparison goes in its working folder.
        ailleurs = os.path.join(profil, "Documents", "lot B")
        shutil.rmtree(ailleurs, ignore_errors=True)
        os.mkdir(ailleurs)
        shutil.copy(os.path.join(comptages, "f.csv"),
                    os.path.join(ailleurs, "lot B.csv"))
        run = subprocess.run(
            EMULATEUR + [os.path.join(programme, "comptage.exe"),
                         windows(os.path.join(comptages, "f.csv"), racine),
                         windows(os.path.join(ailleurs, "lot B.csv"), racine)],
            input=b"comparaison\n", cwd=comptages, env=env,
            capture_output=True, timeout=120)
        self.assertEqual(0, run.returncode, run.stdout[-500:])
        self.assertIn(b"lot B.csv : 5 oeufs", run.stdout)
        self.assertEqual(["comparaison.xlsx", "f.csv", "f.xlsx"],
                         sorted(os.listdir(comptages)))
        os.remove(os.path.join(comptages, "comparaison.xlsx"))
        shutil.rmtree(ailleurs)

        # The uninstaller copies itself away and runs from there: its end
        # is when the program's folder is gone.
        subprocess.run(EMULATEUR + [os.path.join(programme, "Uninstall.exe"),
                                    "/S"], env=env, capture_output=True,
                       timeout=300)
        fin = time.monotonic() + ATTENTE
        while os.path.exists(programme) and time.monotonic() < fin:
            time.sleep(0.5)
        self.assertFalse(os.path.exists(programme))
        self.assertFalse(os.path.exists(os.path.join(menu, "Comptage.lnk")))
        self.assertFalse(os.path.exists(envoyer))
        self.assertEqual(["f.csv", "f.xlsx"], sorted(os.listdir(comptages)))


if __name__ == "__main__":
    BUILD, SOURCE = sys.argv[1], sys.argv[2]
    EMULATEUR = sys.argv[3:]
    if not shutil.which("makensis"):
        if os.environ.get("CI") == "true":
            sys.exit("installeur_test: makensis is missing (Debian: nsis)")
        print("installeur_test: makensis is missing (Debian: nsis); skipped")
        sys.exit(77)
    unittest.main(argv=[sys.argv[0]], verbosity=2)
