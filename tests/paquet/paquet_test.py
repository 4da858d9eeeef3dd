"""The release package of a build, made with cpack and unpacked as a user
would: a .deb for the native build, a ZIP for a Windows build. The program
is run from the unpacked tree (the .exe under its emulator) on the guide's
example session, and its export compared byte for byte with the example
export the package ships (its workbook cell by cell with the shipped one);
the documents are checked, the .deb depends on the C library,
libxlsxwriter, minizip and expat alone and installs, the .exe imports no DLL but Windows' own,
and lintian finds nothing wrong in the .deb (an unstripped program among
what it reports).

Usage: paquet_test.py BUILD_DIR SOURCE_DIR PROGRAM [EMULATOR ...]
Exits 77 (skipped) when a tool it needs is absent, unless CI=true. With
COMPTAGE_SANS_LANCER set, the program is not run (a 32-bit one on a kernel
that runs no 32-bit program); everything else is checked.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "e2e"))
import classeur  # noqa: E402
import modele  # noqa: E402

BUILD = SOURCE = None
EMULATEUR = []
WINDOWS = False


def cpack(variable, build=None):
    """A setting of the build's CPackConfig.cmake, as cpack reads it."""
    with open(os.path.join(build or BUILD, "CPackConfig.cmake")) as f:
        for ligne in f:
            m = re.match(r'set\(%s "(.*)"\)$' % variable, ligne.strip())
            if m:
                return m.group(1)
    raise AssertionError(variable + " not in CPackConfig.cmake")


def guide_du_source():
    """The guide as docs/guide.md holds it, read line by line as plain
    text: each picture's line and the blank line that follows it left out
    (a text file cannot show a picture), titles underlined instead of
    marked with "#", no "**" nor back-quotes (Notepad shows them as they
    are)."""
    with open(os.path.join(SOURCE, "docs", "guide.md"),
              encoding="utf-8") as f:
        lignes = f.read().split("\n")
    garde, image = [], False
    for ligne in lignes:
        if ligne.startswith("![") and ligne.endswith(")"):
            image = True
            continue
        if image and ligne == "":
            image = False
            continue
        image = False
        ligne = ligne.replace("**", "").replace("`", "")
        titre = re.match(r"(##?) (.*)$", ligne)
        if titre:
            trait = "=" if titre.group(1) == "#" else "-"
            garde += [titre.group(2), trait * len(titre.group(2))]
        else:
            garde.append(ligne)
    return "\n".join(garde)


class Paquet(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dossier = tempfile.mkdtemp(prefix="comptage-paquet-")
        generateur = "ZIP" if WINDOWS else "DEB"
        subprocess.run(["cpack", "-G", generateur], cwd=BUILD, check=True,
                       stdout=subprocess.DEVNULL, timeout=300)
        cls.racine = os.path.join(cls.dossier, "racine")
        if WINDOWS:
            cls.nom = cpack("CPACK_PACKAGE_FILE_NAME") + ".zip"
            with zipfile.ZipFile(os.path.join(BUILD, cls.nom)) as z:
                cls.contenu = sorted(z.namelist())
                z.extractall(cls.racine)
            cls.programme = os.path.join(cls.racine, "comptage.exe")
            cls.docs = cls.racine
            cls.guide = os.path.join(cls.racine, "LISEZMOI.txt")
        else:
            version = cpack("CPACK_PACKAGE_VERSION")
            architecture = subprocess.run(
                ["dpkg", "--print-architecture"], check=True,
                capture_output=True, text=True).stdout.strip()
            cls.nom = "comptage_%s_%s.deb" % (version, architecture)
            subprocess.run(["dpkg-deb", "-x", os.path.join(BUILD, cls.nom),
                            cls.racine], check=True)
            cls.programme = os.path.join(cls.racine, "usr", "bin", "comptage")
            cls.docs = os.path.join(cls.racine, "usr", "share", "doc",
                                    "comptage")
            cls.guide = os.path.join(cls.docs, "LISEZMOI")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dossier, ignore_errors=True)

    def test_the_unpacked_program_writes_the_example_export(self):
        if os.environ.get("COMPTAGE_SANS_LANCER"):
            self.skipTest("this machine cannot run the program")
        travail = os.path.join(self.dossier, "travail")
        os.mkdir(travail)
        entree = modele.session(modele.EXEMPLE, "essai.csv")
        proc = subprocess.run(EMULATEUR + [self.programme], input=entree,
                              cwd=travail, capture_output=True, timeout=60)
        self.assertEqual(0, proc.returncode, proc.stderr)
        with open(os.path.join(self.docs, "exemple.csv"), "rb") as f:
            exemple = f.read()
        self.assertEqual(modele.octets_fichier(modele.EXEMPLE), exemple)
        with open(os.path.join(travail, "essai.csv"), "rb") as f:
            self.assertEqual(exemple, f.read())
        # The workbooks: the same cells, formulas and values (the start time
        # in B2 and the ZIP's own dates aside).
        if classeur.disponible():
            for xlsx in (os.path.join(self.docs, "exemple.xlsx"),
                         os.path.join(travail, "essai.xlsx")):
                self.assertEqual([], classeur.ecarts(xlsx, modele.EXEMPLE))
        elif os.environ.get("CI") == "true":
            self.fail("openpyxl is missing (Debian: python3-openpyxl)")

    def test_the_guide_is_docs_guide_md(self):
        with open(self.guide, "rb") as f:
            octets = f.read()
        for marque in [b"**", b"`", b"\n#", b"!["]:
            self.assertNotIn(marque, octets)
        if WINDOWS:  # for Notepad: a byte order mark, CR LF everywhere
            self.assertTrue(octets.startswith(b"\xef\xbb\xbf"))
            octets = octets[3:]
            self.assertEqual(octets.count(b"\n"), octets.count(b"\r\n"))
            octets = octets.replace(b"\r\n", b"\n")
        self.assertEqual(guide_du_source().strip() + "\n",
                         octets.decode("utf-8"))

    def test_the_files_shipped(self):
        if WINDOWS:
            self.assertEqual(["LISEZMOI.txt", "comptage.exe", "exemple.csv",
                              "exemple.xlsx"], self.contenu)
        else:
            self.assertEqual(["LISEZMOI", "changelog.gz", "copyright",
                              "exemple.csv", "exemple.xlsx"],
                             sorted(os.listdir(self.docs)))
            self.assertTrue(os.path.exists(os.path.join(
                self.racine, "usr", "share", "man", "man1", "comptage.1.gz")))

    def test_the_program_needs_nothing_beyond_the_system(self):
        if WINDOWS:
            # A bare Windows has no DLL but its own: the runtimes, zlib,
            # libxlsxwriter, minizip's unzip and expat are linked in. shell32 is Windows' own (it
            # splits the UTF-16 command line).
            objdump = subprocess.run(["objdump", "-p", self.programme],
                                     check=True, capture_output=True,
                                     text=True).stdout
            dll = sorted(set(re.findall(r"DLL Name: (\S+)", objdump)))
            self.assertEqual(["kernel32.dll", "msvcrt.dll", "shell32.dll"],
                             sorted(d.lower() for d in dll))
            return
        # The C library, libxlsxwriter, and minizip and expat to read a
        # workbook, found by dpkg-shlibdeps; and the
        # package installs with them (dpkg checks, and changes nothing).
        deb = os.path.join(BUILD, self.nom)
        depend = subprocess.run(["dpkg-deb", "-f", deb, "Depends"],
                                check=True, capture_output=True,
                                text=True).stdout.strip()
        paquets = sorted(d.split(" ")[0] for d in depend.split(", "))
        self.assertEqual(["libc6", "libexpat1", "libminizip1",
                          "libxlsxwriter4"], paquets, depend)
        essai = subprocess.run(["dpkg", "--dry-run", "-i", deb],
                               capture_output=True, text=True)
        self.assertEqual(0, essai.returncode, essai.stdout + essai.stderr)

    def test_lintian_finds_no_error_or_warning(self):
        if WINDOWS:
            self.skipTest("a Debian package only")
        proc = subprocess.run(["lintian", "--fail-on", "error,warning",
                               os.path.join(BUILD, self.nom)],
                              capture_output=True, text=True, timeout=300)
        self.assertEqual(0, proc.returncode, proc.stdout + proc.stderr)


if __name__ == "__main__":
    BUILD, SOURCE, PROGRAMME = (os.path.abspath(a) for a in sys.argv[1:4])
    EMULATEUR = sys.argv[4:]
    WINDOWS = PROGRAMME.lower().endswith(".exe")
    outils = ["cpack", "objdump"]
    if not WINDOWS:
        outils += ["dpkg", "dpkg-deb", "lintian"]
    absents = [o for o in outils if shutil.which(o) is None]
    if absents:
        if os.environ.get("CI") == "true":
            sys.exit("paquet_test: missing " + " ".join(absents))
        print("paquet_test: skipped, missing " + " ".join(absents))
        sys.exit(77)
    unittest.main(argv=sys.argv[:1], verbosity=2)
