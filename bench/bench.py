"""Benchmark of comptage. Prints three figures:

  1. what the recovery file costs: the wall-clock time of a 100-egg session
     in a folder on the disk and in one in memory (/dev/shm), where syncing
     to the disk costs nothing; their difference over 100 eggs is the cost
     of the per-egg flush;
  2. what the workbook costs: the same session in memory, once as usual
     and once with a folder bearing the workbook's name (then no workbook is
     made); the difference is the cost of writing it;
  3. against a floor: bench/plancher.c, a minimal C program doing the same
     work (the dialogue, the export written to the recovery file after
     every egg, the .csv, the same workbook through the same libxlsxwriter
     calls), built here with cc -O2. Instructions counted by callgrind
     (valgrind), which repeat from run to run where times do not: a 100-egg
     session and 2 MB of junk at an answer step, each as a ratio to the
     floor's; then the peak resident memory of a 100-egg run beside the
     floor's. The .csv and the console of both must be the same bytes;
  4. what comparing costs: the comparison workbook of 2 and of 20 countings
     of 100 eggs, in instructions (callgrind) and peak resident memory, and
     the cost of one counting at 20 as a ratio to its cost at 2;
  5. of that, what the stage-adjusted model costs: bench/modele.cpp, built
     here with c++ -O2 from src/sheet/stage_model.cpp, fits both poles of
     line 4's eggs; its instructions (callgrind) with the fits less those
     without, at 2 and at 20 countings, and the cost of one counting at 20
     as a ratio to its cost at 2.

Usage: python3 bench/bench.py [PROGRAM]   (default build/comptage)
Needs valgrind, GNU time and a C compiler with libxlsxwriter-dev for 3,
valgrind and GNU time for 4, valgrind and a C++ compiler with Eigen's and
Boost's headers for 5.
The programs read the input from a file and write to /dev/null, several
times; each timed figure is the median of the runs.
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

RACINE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def passage(dossier, sans_classeur=False):
    """A new folder below `dossier` for one run: in the same folder, a
    second run would be asked about the first one's file. With
    `sans_classeur`, a folder bears the workbook's name there, so that no
    workbook is made."""
    ici = tempfile.mkdtemp(dir=dossier)
    if sans_classeur:
        os.mkdir(os.path.join(ici, "cent.xlsx"))
    return ici


def memoire(commande, entree, dossier):
    """Peak resident KiB of one run in a new folder below `dossier`, from
    GNU time, whose own small process is what the program replaces at exec
    (Python's would be counted too)."""
    ici = passage(dossier)
    with open(entree, "rb") as f:
        r = subprocess.run(["/usr/bin/time", "-f", "%M"] + commande, stdin=f,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                           cwd=ici, check=True)
    shutil.rmtree(ici)
    return int(r.stderr.split()[-1])


def horloge(commande, entree, dossier, sans_classeur=False):
    """Wall-clock seconds of one run in a new folder below `dossier`, waits
    for the disk included (CPU time leaves them out)."""
    ici = passage(dossier, sans_classeur)
    with open(entree, "rb") as f:
        debut = time.perf_counter()
        subprocess.run(commande, stdin=f, stdout=subprocess.DEVNULL,
                       cwd=ici, check=True)
        duree = time.perf_counter() - debut
    shutil.rmtree(ici)
    return duree


def horloges(programme, entree, dossier_a, dossier_b, tours=30,
             sans_classeur_b=False):
    """Median wall-clock seconds of the program in two folders, run turn
    about."""
    a, b = [], []
    for _ in range(tours):
        a.append(horloge([programme], entree, dossier_a))
        b.append(horloge([programme], entree, dossier_b, sans_classeur_b))
    return statistics.median(a), statistics.median(b)


def instructions(commande, entree, dossier):
    """Instructions of one run under callgrind, in a fresh folder below
    `dossier`; the run's console and its .csv files, to compare."""
    ici = tempfile.mkdtemp(dir=dossier)
    with open(entree, "rb") as f:
        r = subprocess.run(["valgrind", "--tool=callgrind",
                            "--callgrind-out-file=/dev/null"] + commande,
                           stdin=f, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, cwd=ici, check=True)
    compte = [l for l in r.stderr.decode().splitlines() if "Collected" in l]
    fichiers = {}
    for nom in sorted(os.listdir(ici)):
        if nom.endswith(".csv"):
            with open(os.path.join(ici, nom), "rb") as csv:
                fichiers[nom] = csv.read()
    # The folder, which the last lines name, differs from run to run.
    console = r.stdout.replace(os.fsencode(os.path.realpath(ici)), b"DOSSIER")
    shutil.rmtree(ici)
    return int(compte[-1].split()[-1]), console, fichiers


def plancher(programme, cent, dossier):
    """Line 3: comptage against the floor program, in instructions and
    peak memory."""
    source = os.path.join(RACINE, "bench", "plancher.c")
    binaire = os.path.join(dossier, "plancher")
    subprocess.run(["cc", "-O2", "-o", binaire, source, "-lxlsxwriter",
                    "-lm"],
                   check=True)
    junk = os.path.join(dossier, "junk2.txt")
    with open(junk, "wb") as f:
        f.write(b"1\n1\n1\n")
        bloc = b"abcdefghijklmpqrstuvwxyz 0123456789 \t\r\n" * 1000
        while f.tell() < 2 * 1000 * 1000:
            f.write(bloc)
        f.write(b"\no\n0\no\njunk.csv\n")
    cibles = {"100-egg session": (cent, 1.25), "2 MB of junk": (junk, 1.3)}
    for quoi, (entree, cible) in cibles.items():
        a, console_a, csv_a = instructions([programme], entree, dossier)
        b, console_b, csv_b = instructions([binaire], entree, dossier)
        if (console_a, csv_a) != (console_b, csv_b):
            sys.exit("bench: the floor's console or .csv is not comptage's")
        print("3. %s: comptage %.2f M instructions, floor %.2f M: ratio "
              "%.3f (target <= %.2f)" % (quoi, a / 1e6, b / 1e6, a / b,
                                          cible))
    # The peak wavers by a few hundred KiB from run to run: the median of
    # several, turn about.
    a, b = [], []
    for _ in range(9):
        a.append(memoire([programme], cent, dossier))
        b.append(memoire([binaire], cent, dossier))
    a, b = statistics.median(a), statistics.median(b)
    print("3. peak resident memory of a 100-egg run (median of 9): "
          "comptage %.2f MiB, "
          "floor %.2f MiB: %+.2f MiB (target <= +1)"
          % (a / 1024, b / 1024, (a - b) / 1024))


def comparaison(programme, dossier):
    """Line 4: the comparison workbook of 2 and of 20 countings of 100
    eggs, in instructions and peak memory; what one counting costs should
    not grow with their number."""
    fichiers = []
    for g in range(1, 21):
        entree = os.path.join(dossier, "lot%02d.txt" % g)
        with open(entree, "w") as f:
            for n in range(1, 101):
                f.write("%d\n%d\n%d\no\n" % ((n * g) % 14 + 1, (n + g) % 40,
                                              (n * 7 + g) % 9))
            f.write("lot%02d.csv\n" % g)
        with open(entree, "rb") as f:
            subprocess.run([programme], stdin=f, stdout=subprocess.DEVNULL,
                           cwd=dossier, check=True)
        fichiers.append(os.path.join(dossier, "lot%02d.csv" % g))
    nom = os.path.join(dossier, "comparer.txt")
    with open(nom, "w") as f:
        f.write("comparaison\n")
    par_comptage, pics = {}, {}
    for k in (2, 20):
        commande = [programme] + fichiers[:k]
        n, _, _ = instructions(commande, nom, dossier)
        par_comptage[k] = n / k
        pics[k] = statistics.median(memoire(commande, nom, dossier)
                                    for _ in range(5))
        print("4. comparing %d countings of 100 eggs: %.2f M instructions, "
              "%.2f M per counting; peak resident memory %.2f MiB (median "
              "of 5)" % (k, n / 1e6, n / k / 1e6, pics[k] / 1024))
    print("4. per counting, 20 against 2: ratio %.3f (target <= 1.2); peak "
          "at 20 %.2f MiB (target < 24)"
          % (par_comptage[20] / par_comptage[2], pics[20] / 1024))


def modele(dossier):
    """Line 5: the stage-adjusted model alone, in instructions: its fits
    of both poles of line 4's eggs, at 2 and at 20 countings."""
    binaire = os.path.join(dossier, "modele")
    subprocess.run(["c++", "-O2", "-std=c++17", "-I",
                    os.path.join(RACINE, "src"), "-isystem",
                    "/usr/include/eigen3", "-o", binaire,
                    os.path.join(RACINE, "bench", "modele.cpp"),
                    os.path.join(RACINE, "src", "sheet", "stage_model.cpp")],
                   check=True)
    vide = os.path.join(dossier, "vide.txt")
    open(vide, "w").close()
    par_comptage = {}
    for k in (2, 20):
        avec, _, _ = instructions([binaire, str(k), "1"], vide, dossier)
        sans, _, _ = instructions([binaire, str(k), "0"], vide, dossier)
        par_comptage[k] = (avec - sans) / k
        print("5. the model of %d countings of 100 eggs, both poles: "
              "%.2f M instructions, %.3f M per counting"
              % (k, (avec - sans) / 1e6, par_comptage[k] / 1e6))
    print("5. per counting, 20 against 2: ratio %.3f (target <= 2)"
          % (par_comptage[20] / par_comptage[2]))


def main():
    programme = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                                os.path.join(RACINE, "build", "comptage"))
    with tempfile.TemporaryDirectory(prefix="comptage-bench-") as dossier:
        os.chdir(dossier)  # the programs write their files there
        cent = os.path.join(dossier, "cent.txt")
        with open(cent, "w") as f:
            for n in range(1, 101):
                f.write("%d\n%d\n%d\no\n" % (n % 14 + 1, n * 3, n % 7))
            f.write("cent.csv\n")
        if os.access("/dev/shm", os.W_OK):
            with tempfile.TemporaryDirectory(dir="/dev/shm") as ram:
                d, m = horloges(programme, cent, dossier, ram)
            print("1. 100-egg session, wall clock: %.1f ms with its folder "
                  "on the disk, %.1f ms in memory: the recovery file's "
                  "flush costs %.2f ms per egg" % (d * 1e3, m * 1e3,
                                                   (d - m) * 10))
            with tempfile.TemporaryDirectory(dir="/dev/shm") as ram:
                a, b = horloges(programme, cent, ram, ram,
                                sans_classeur_b=True)
            print("2. 100-egg session in memory, wall clock: %.1f ms with "
                  "its workbook, %.1f ms without: the workbook costs "
                  "%.1f ms" % (a * 1e3, b * 1e3, (a - b) * 1e3))

        plancher(programme, cent, dossier)
        comparaison(programme, dossier)
        modele(dossier)

if __name__ == "__main__":
    main()
