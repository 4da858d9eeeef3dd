"""A reference model of one comptage run, written apart from the program.

Given the bytes the operator types, it tells what the console must show, the
exit status, the file name and the exact bytes of the export. The end-to-end
tests compare the real binary with it.
"""

import math
import re

BLANCS = b" \t\n\v\f\r"
INT32_MIN, INT32_MAX = -(2**31), 2**31 - 1
OEUFS_MAX, STADES = 100, 12

# The five eggs (stage, AV, AR) of the operator's guide, of the worked
# example and of docs/exemple.csv.
EXEMPLE = [(1, 0, 0), (1, 4, 0), (3, 2, 6), (1, 5, 5), (3, 0, 0)]


REFUS = "refus"  # a line that does not answer
ENCORE = "Repondre o pour oui ou n pour non.\n"
CORRECT = " -> Est-ce correct (n pour non, o pour oui) ?  "
ARRET = (" -> Souhaitez-vous VRAIMENT interrompre le\n"
         "comptage (n pour non, o pour oui) ?  ")
# Between the summary and its question, for a stage with no block.
AU_DELA = ("\nAttention : pas de tableau par stade au-dela du stade 12 dans "
           "le fichier .csv.")


def oui_non(entree, console, question):
    """The answer to a question: True, False, or None at the end of the
    input; a line that does not answer asks the question again."""
    while True:
        oui = entree.reponse()
        if oui is not REFUS:
            return oui
        console.append(ENCORE + question)


class Entree:
    def __init__(self, octets):
        self.b, self.i = octets, 0

    def regarder(self):
        return self.b[self.i] if self.i < len(self.b) else None

    def sauter_blancs(self):
        while self.regarder() is not None and self.regarder() in BLANCS:
            self.i += 1

    def entier(self):
        """A whole number: after blanks, an optional sign and digits, then
        a blank or the end, within int32. None at the end of the input;
        REFUS, its line dropped, for anything else."""
        self.sauter_blancs()
        if self.regarder() is None:
            return None
        m = re.match(rb"[+-]?([0-9]+)(?=[ \t\n\v\f\r]|$)", self.b[self.i:])
        chiffres = m.group(1).lstrip(b"0") or b"0" if m else b""
        if m and len(chiffres) <= 10:
            v = int(chiffres) * (-1 if m.group(0)[:1] == b"-" else 1)
            if INT32_MIN <= v <= INT32_MAX:
                self.i += m.end()
                return v
        self.sauter_ligne()
        return REFUS

    def fini(self):
        return self.i >= len(self.b)

    def reponse(self):
        """After blanks, o/O/n/N with the rest of its line (True for yes);
        REFUS, its line dropped, for any other character; None at the
        end."""
        self.sauter_blancs()
        if self.regarder() is None:
            return None  # end of input
        c = chr(self.b[self.i])
        self.sauter_ligne()
        return REFUS if c not in "oOnN" else c in "oO"

    def sauter_ligne(self):
        """Drops through the next line break; False when the input ends."""
        fin = self.b.find(b"\n", self.i)
        self.i = len(self.b) if fin < 0 else fin + 1
        return fin >= 0

    def ligne(self, vide=False):
        """The name: the rest of the line after blanks, its end trimmed.
        With `vide`, a line of blanks is the name b"" (only the blanks
        before its line break are skipped)."""
        if vide:
            while self.regarder() is not None and \
                    self.regarder() in BLANCS and self.regarder() != 10:
                self.i += 1
        else:
            self.sauter_blancs()
        if self.regarder() is None:
            return None
        fin = self.b.find(b"\n", self.i)
        fin = len(self.b) if fin < 0 else fin
        texte = self.b[self.i:fin].rstrip(BLANCS)
        self.i = min(fin + 1, len(self.b))
        return texte


def accueil():
    return ("Bonjour\nMerci de patienter pendant que le programme se charge."
            + "." * 12 + "\n\nLa saisie peut commencer.\n"
            "Agrandir cette application pour plus de confort.\n"
            "\nEntrer 0 (valeur nulle) comme valeur de stade\n"
            "pour interrompre la saisie de comptage.\n"
            "Entrer a comme valeur de stade\n"
            "pour annuler le dernier oeuf saisi.\n" + "=" * 56 + "\n\n")


CENTIEME = "\nLe centieme oeuf est saisi : la saisie est terminee.\n"


FIN = ("\nFin de la saisie, le programme va afficher l'ensemble\n"
       "des chiffres saisis puis les exporter dans un fichier.\n\n\n")


ATTENTION = ("Attention : le fichier de secours n'a pas pu etre ecrit ; en "
             "cas d'interruption, les oeufs saisis seraient perdus.\n")
A_JOUR = "Le fichier de secours est de nouveau a jour.\n"
RECREE = ("Attention : le fichier de secours %s n'etait plus celui de ce "
          "comptage ; il est recree.\n")


ENTIER = "Entrer un nombre entier.\n"


CELLULES = "Entrer un nombre de cellules, 0 ou plus.\n"


ANNULER = "annuler"  # "a" alone on its line, at a stage question


def nombre(entree, console, question, valeur, cellules=False, mot=False):
    """Asks `question` until a whole number is typed (with `cellules`, one
    of 0 or more: a negative one drops its line); `valeur` kept at the end
    of the input. With `mot`, a line that holds "a" or "A" alone, blanks
    around it, is ANNULER; one that begins with it otherwise is refused."""
    console.append(question)
    while True:
        entree.sauter_blancs()
        c = entree.regarder()
        if mot and c is not None and chr(c) in "aA":
            fin = entree.b.find(b"\n", entree.i)
            fin = len(entree.b) if fin < 0 else fin
            if not entree.b[entree.i + 1:fin].strip(b" \t\v\f\r"):
                entree.i = min(fin + 1, len(entree.b))
                return ANNULER
        v = entree.entier()
        if v is not REFUS and not (cellules and v is not None and v < 0):
            return valeur if v is None else v
        if v is REFUS:
            console.append(ENTIER + question.lstrip("\n"))
        else:
            entree.sauter_ligne()
            console.append(CELLULES + question.lstrip("\n"))


def saisie(entree, console, disque=None, repris=(), gardes=None, sauves=0,
           fichier=""):
    """Runs the dialogue; returns the confirmed records (stage, av, ar).
    `disque` says whether each egg's recovery file is written; `repris`
    are the eggs of a counting taken up, which it goes on from, the first
    `sauves` of them those of the saved file `fichier` (as the console
    shows it), never undone. `gardes`, a list, ends holding how many eggs
    the recovery file keeps."""
    disque = disque or Disque()
    gardes = gardes if gardes is not None else []
    gardes[:] = [len(repris)]
    en_defaut = False
    oeufs = list(repris)
    stade, av, ar = oeufs[-1] if oeufs else (1, 0, 0)

    def ecrire():
        """The recovery file brought to `oeufs`; what it says."""
        nonlocal en_defaut
        if not oeufs:
            disque.retirer_secours()
            gardes[0] = 0
            return ""
        dit = ""
        ecrit = disque.ecrire_secours(octets_fichier(oeufs))
        remplace = disque.secours_remplace(len(oeufs))
        if ecrit:
            gardes[0] = len(oeufs)
        if ecrit and remplace:
            dit += RECREE % remplace
        if ecrit == en_defaut:
            dit += A_JOUR if ecrit else ATTENTION
            en_defaut = not ecrit
        return dit

    while len(oeufs) < OEUFS_MAX:
        n = len(oeufs) + 1
        annule = False
        while True:
            lu = nombre(entree, console, "\nOeuf: %d, Stade = " % n, stade,
                        mot=True)
            if lu is ANNULER:
                if not oeufs:
                    console.append("Aucun oeuf a annuler.\n")
                    continue
                if len(oeufs) <= sauves:
                    console.append("L'oeuf %d vient de %s : le corriger dans "
                                   "son classeur.\n" % (len(oeufs), fichier))
                    continue
                question = ((" -> Annuler l'oeuf %d (stade %d, cellules AV "
                             "%d, AR %d) (n pour non, o pour oui) ?  ")
                            % ((len(oeufs),) + tuple(oeufs[-1])))
                console.append("\n" + question)
                oui = oui_non(entree, console, question)
                if oui is None:
                    console.append(FIN)
                    return oeufs
                if oui:
                    oeufs.pop()
                    stade, av, ar = oeufs[-1] if oeufs else (1, 0, 0)
                    dit = ecrire()
                    console.append("Oeuf %d annule.\n" % (n - 1) + dit)
                    annule = True
                    break
                continue
            stade = lu
            if stade >= 1:
                av = nombre(entree, console, ">>> Cellules AV: ", av, True)
                ar = nombre(entree, console, ">>> Cellules AR: ", ar, True)
                console.append(
                    "\nPour Oeuf no. %d, stade = %d, cellules AV = %d, "
                    "Cellules AR = %d" % (n, stade, av, ar) +
                    (AU_DELA if stade > STADES else "") + "\n" + CORRECT)
            else:
                av = ar = 0
                console.append("\n" + ARRET)
            oui = oui_non(entree, console, CORRECT if stade >= 1 else ARRET)
            if oui is None or (oui and stade < 1):
                console.append(FIN)
                return oeufs
            if oui:
                break
        if annule:
            continue
        oeufs.append((stade, av, ar))
        meme = sum(1 for o in oeufs if o[0] == stade)
        console.append(
            "\nRemplissage des tableaux :\n"
            "StadeOeuf[%d]=%d, CellAV[%d]=%d, CellAR[%d]=%d, NombreStade[%d]=%d\n"
            % (n, stade, n, av, n, ar, stade, meme))
        # Said at each change, right after the echo.
        console.append(ecrire())
    # Full: after the last egg's lines, or at once for a counting taken up
    # or gone on with that had 100 eggs.
    console.append(CENTIEME)
    return oeufs


def liste(oeufs):
    t = "Liste globale\n=================\nOeuf,\tStade,\tCellAV,\tCellAR\n"
    for n, (s, av, ar) in enumerate(oeufs, 1):
        t += "%d,\t%d,\t%d,\t%d\n" % (n, s, av, ar)
    return t


def fichier(oeufs):
    """The export's lines, as a list of lists of cells."""
    lignes = [
        ["Comptage", "et", "Statistiques", "QZ"],
        ["SELECTIONNER", "COL A", "DONNEES",
         "CONVERTIR > DELIMITE > TABULATION > TERMINER"],
        ["*" * 7, "*" * 6, "*" * 13, "*" * 31],
        ["Oeuf", "Stade Oeuf", "Cellules AV", "Cellules AR"],
    ]
    for n, (s, av, ar) in enumerate(oeufs, 1):
        lignes.append([str(n), str(s), str(av), str(ar)])
    p, d = 5, 4 + len(oeufs)
    # With no eggs the range would be empty: the cells stay empty.
    lignes.append(["Moyennes pour les %d Oeufs" % len(oeufs)] +
                  [("=MOYENNE(%s%d:%s%d)" % (c, p, c, d) if oeufs else "")
                   for c in "BCD"])
    lignes.append([" ", "~" * 15])
    lignes.append(["", "Tableaux par stades"])
    for s in range(1, STADES + 1):
        du_stade = [(n, o) for n, o in enumerate(oeufs, 1) if o[0] == s]
        if not du_stade:
            continue
        lignes += [["~" * 40], ["Stade", str(s)],
                   ["Oeuf", "Cellules Avant", "Cellules Arriere"]]
        p = len(lignes) + 1
        for n, (_, av, ar) in du_stade:
            lignes.append([str(n), str(av), str(ar)])
        d = len(lignes)
        lignes.append(["Nbre d oeufs", "Nbre de poles AV", "Nbre de poles AR"])
        lignes.append([str(len(du_stade))] + [
            '=NB.SI(%s%d:%s%d;"<>0")' % (c, p, c, d) for c in "BC"])
        nb = len(lignes)
        lignes.append(["Sommes"] +
                      ["=SOMME(%s%d:%s%d)" % (c, p, c, d) for c in "BC"])
        so = len(lignes)
        lignes.append(["Moyennes pour les poles"] + [
            '=SI(%s%d=0;"Absent";%s%d/%s%d)' % (c, nb, c, so, c, nb)
            for c in "BC"])
        lignes.append([])
    return lignes


def octets_fichier(oeufs):
    return b"".join(("\t".join(l) + "\r\n").encode("ascii")
                    for l in fichier(oeufs))


INVITE_NOM = ("\nDonner le nom du fichier (avec extension .csv)\n"
              "pour enregistrement du comptage : ")
PERDU = "Le comptage n'est pas perdu : donner un autre nom.\n"


CONTROLES = bytes(range(0x20)) + b"\x7f"


def sans_controles(nom):
    """`nom` with each control byte (0x00 to 0x1F, 0x7F) made "?"."""
    return nom.translate(bytes.maketrans(CONTROLES, b"?" * len(CONTROLES)))


def affiche(nom):
    """A name or a path as the console shows it: whole, each control byte
    "?", any other as it is (bytes in, str out)."""
    return sans_controles(nom).decode("latin-1")


def coupe(nom):
    """The beginning of a typed name too long to be one: each control byte
    "?"; past 60 bytes, its first 60 (a UTF-8 character not cut) and
    "..."."""
    nom = sans_controles(nom)
    if len(nom) > 60:
        fin = 60
        try:
            nom.decode("utf-8")
            while fin > 0 and nom[fin] & 0xC0 == 0x80:
                fin -= 1
        except UnicodeDecodeError:
            pass
        nom = nom[:fin] + b"..."
    return nom.decode("latin-1")


def ou_sont_les_oeufs(n, gardes, chemin):
    """The last line of a run that saved nothing, with `n` eggs of which
    the recovery file at `chemin` (None: no file) keeps `gardes`."""
    if chemin is None or gardes == 0:
        if n == 1:
            return "L'oeuf saisi n'a pu etre garde dans aucun fichier.\n"
        return ("Les %d oeufs saisis n'ont pu etre gardes dans aucun "
                "fichier.\n" % n)
    if gardes >= n:
        if n == 1:
            return "L'oeuf saisi est garde dans %s.\n" % chemin
        return "Les %d oeufs saisis sont gardes dans %s.\n" % (n, chemin)
    if gardes == 1:
        return "Seul le premier oeuf sur %d est garde dans %s.\n" % (
            n, chemin)
    return "Seuls les %d premiers oeufs sur %d sont gardes dans %s.\n" % (
        gardes, n, chemin)


def echec(nom, cause, trop_long=False):
    return ("Impossible d'ecrire %s : %s.\n"
            % (coupe(nom) if trop_long else affiche(nom), cause) + PERDU)


SECOURS_FORME = re.compile(rb"comptage-secours-[0-9]{8}-[0-9]{6}"
                           rb"(-p[1-9][0-9]{0,9})?(-[1-9][0-9]*)?\.csv"
                           rb"(\.origine)?$")


# A name typed as an egg's values: a digit, and only digits, signs,
# blanks, commas and dots.
CHIFFRES = "ce nom n'a que des chiffres, comme les valeurs d'un oeuf"


def cause_de_forme(nom, trop_long):
    """Why the form of a name refuses it, or None."""
    if b"\0" in nom:
        return "le nom contient un caractere nul"
    if trop_long:
        return "nom trop long"
    if re.fullmatch(rb"[-+ \t,.]*[0-9][-+ \t,.0-9]*", nom):
        return CHIFFRES
    if nom.lower().endswith(b".xlsx"):
        return "un nom en .xlsx est reserve au classeur"
    if SECOURS_FORME.match(re.split(rb"[/\\]", nom)[-1].lower()):
        return "c'est le nom d'un fichier de secours"
    return None


class Disque:
    """What the model asks of the folder a run writes in; the tests give
    one that looks at the real folder."""

    def cause(self, nom):
        """Why what bears the name `nom` (bytes) gives no file, or None."""
        return None

    def cause_ecriture(self, nom):
        """Why the write itself fails, or None."""
        return None

    def existe(self, nom):
        """Whether a regular file bears the name."""
        return False

    def chemin(self, nom):
        """The absolute path the program shows for `nom` (bytes)."""
        return nom

    def sur_place(self, nom):
        """Whether `nom` is a device the system writes in place."""
        return False

    def ecrire_secours(self, octets):
        """Whether this run's recovery file, after an egg or an egg undone,
        holds `octets`."""
        return True

    def retirer_secours(self):
        """Every egg undone: this run's recovery file is removed."""

    def secours_remplace(self, n):
        """The name of this run's recovery file when, before egg `n`'s
        write, something else bore it (a link, another file): the file is
        made again there, and the run says so. None when it was the
        run's."""
        return None

    def lire(self, nom):
        """The bytes of the recovery file `nom` found at start."""
        return b""

    def oeufs(self, nom):
        """The eggs of the counting the file `nom` holds, or None."""
        return None

    def en_cours(self, nom):
        """Whether a running program holds the recovery file `nom`."""
        return False


def nom_classeur(nom):
    """The workbook's name beside the export `nom` (bytes)."""
    if len(nom) >= 4 and nom[-4:].lower() == b".csv":
        return nom[:-4] + b".xlsx"
    return nom + b".xlsx"


def echec_classeur(nom):
    return ("Le classeur %s n'a pas pu etre ecrit ; le fichier .csv est "
            "complet.\n" % affiche(nom))


SECOURS_DATE = re.compile(r"comptage-secours-([0-9]{4})([0-9]{2})([0-9]{2})-"
                          r"([0-9]{2})([0-9]{2})([0-9]{2})(?:-p([0-9]+))?"
                          r"(?:-([0-9]+))?\.csv$")


def relire(octets):
    """The eggs of an export the program would write, or None: read from
    the egg rows, they must give the same bytes again."""
    lignes = octets.split(b"\r\n")
    oeufs = []
    for ligne in lignes[4:4 + OEUFS_MAX]:
        m = re.fullmatch(rb"([0-9]+)\t(-?[0-9]+)\t(-?[0-9]+)\t(-?[0-9]+)",
                         ligne)
        if not m or int(m.group(1)) != len(oeufs) + 1:
            break
        oeuf = tuple(int(g) for g in m.groups()[1:])
        if oeuf[0] < 1 or any(not INT32_MIN <= v <= INT32_MAX for v in oeuf):
            break
        oeufs.append(oeuf)
    if not oeufs or octets_fichier(oeufs) != octets:
        return None
    return oeufs


def liste_oeufs(numeros):
    """"oeufs 3, 17", "oeuf 4": at most ten numbers, then "..."."""
    return ("oeuf " if len(numeros) == 1 else "oeufs ") + ", ".join(
        [str(n) for n in numeros[:10]] + (["..."] if len(numeros) > 10
                                          else []))


def differences(siens, oeufs):
    """The eggs of a file's counting `siens` that are not those of `oeufs`
    (one `oeufs` lacks among them)."""
    return [i + 1 for i, o in enumerate(siens)
            if i >= len(oeufs) or tuple(oeufs[i]) != tuple(o)]


def recent(nom):
    """What orders recovery files from the oldest: start, then process,
    then rank."""
    m = SECOURS_DATE.match(nom)
    return m.groups()[:6], int(m.group(7) or 0), int(m.group(8) or 1)


def identite(nom):
    """The counting a recovery file is a copy of: its start and process;
    None for the older form (no process), a counting alone."""
    m = SECOURS_DATE.match(nom)
    return (m.groups()[:6], int(m.group(7))) if m.group(7) else None


def ou_en_etait(nom, oeufs):
    """The offer's line of the counting `oeufs` in the recovery file `nom`:
    its start, as its name gives it, and its last egg."""
    annee, mois, jour, heure, minute = SECOURS_DATE.match(nom).groups()[:5]
    return ("Commence le %s/%s/%s a %s:%s ; dernier oeuf, le %d : stade %d, "
            "cellules AV %d, AR %d.\n" % ((jour, mois, annee, heure, minute,
                                            len(oeufs)) + tuple(oeufs[-1])))


def reprise(entree, console, disque, secours, proposer=True):
    """The notice of the recovery files `secours` found at start, and the
    offer to take up each interrupted counting, newest first (none without
    `proposer`); the eggs taken up and that file's name, or ([], None)."""
    if not secours:
        return [], None
    intacts = []
    for nom in sorted(secours):
        if disque.en_cours(nom):
            console.append("Comptage en cours dans une autre fenetre : %s\n"
                           % nom)
            continue
        console.append("Comptage interrompu garde dans le fichier %s\n" % nom)
        m = SECOURS_DATE.match(nom)
        mois, jour, heure, minute, seconde = (int(g) for g in m.groups()[1:6])
        oeufs = (relire(disque.lire(nom))
                 if 1 <= mois <= 12 and 1 <= jour <= 31 and heure <= 23
                 and minute <= 59 and seconde <= 60 else None)
        if oeufs is None:
            console.append("Le fichier %s ne peut pas etre repris : il ne "
                           "contient pas un comptage intact.\n" % nom)
        else:
            intacts.append((nom, oeufs))
    if not intacts or not proposer:
        console.append("\n")
        return [], None
    # One counting's copies: the files of one identity; its newest write,
    # the highest rank, stands for them, whatever eggs the others hold.
    intacts.sort(key=lambda c: recent(c[0]), reverse=True)
    comptages = []
    for nom, oeufs in intacts:
        if identite(nom) is None or not any(
                identite(t[0]) == identite(nom) for t in comptages):
            comptages.append((nom, oeufs))
    comptages.sort(key=lambda c: recent(c[0]), reverse=True)
    for k, (nom, oeufs) in enumerate(comptages):
        n = len(oeufs)
        mot = "1 oeuf" if n == 1 else "%d oeufs" % n
        question = ("Reprendre le comptage de %s (%s)\n%s(n pour non, o "
                    "pour oui) ?  " % (nom, mot, ou_en_etait(nom, oeufs)))
        console.append("\n" + question)
        while True:
            entree.sauter_blancs()
            c = entree.regarder()
            if c is None or chr(c) in "oOnN+-0123456789":
                break
            entree.sauter_ligne()
            console.append(ENCORE + question)
        console.append("\n")
        if c is not None and chr(c) in "nN":
            entree.sauter_ligne()
            console.append("Le fichier de secours %s est garde.\n" % nom)
            continue
        if c is not None and chr(c) in "oO":
            entree.sauter_ligne()
            console.append("Reprise du comptage de %s : %s deja %s.\n"
                           % (nom, mot, "saisi" if n == 1 else "saisis"))
            return oeufs, nom
        # A number, or the end of the input: a new counting; this one and
        # those not offered yet are kept.
        for autre, _ in comptages[k:]:
            console.append("Le fichier de secours %s est garde.\n" % autre)
        return [], None
    return [], None


def executer(octets, disque=None, secours=(), nom_secours=None,
             ouvert=None):
    """(console text, records, name of the file written or None).

    `ouvert`: (its name as given, its absolute path, its eggs[, True when
    a spreadsheet saved it again[, {"avant": lines said before the Reprise
    line, "remarques": {absolute path: what the replace question adds to
    that file's line}, "inchange": the path said when nothing is saved}]]),
    a saved
    counting the run goes on with (comptage FILE.csv).

    `disque` (a Disque) tells what the folder holds and why a name gives no
    file (asked of the workbook's name as well, once the file is written);
    None as the name means status 1. `secours` names the recovery files
    found in the folder at start, `nom_secours` this run's, kept when the
    export goes to a device."""
    disque = disque or Disque()
    entree, console = Entree(octets), [accueil()]
    repris, nom_repris = reprise(entree, console, disque, secours,
                                 ouvert is None)
    nom_secours = nom_repris or nom_secours
    invite = INVITE_NOM
    plus = ouvert[4] if ouvert and len(ouvert) > 4 else {}
    remarques = plus.get("remarques", {})
    if ouvert:
        nom_ouvert, chemin_ouvert, repris = ouvert[:3]
        n = len(repris)
        console.append(plus.get("avant", ""))
        if ouvert[3:4] == (True,):  # a spreadsheet saved it again
            console.append("%s a ete enregistre par un tableur : ses %d oeufs "
                           "sont repris, le reste sera ecrit a nouveau.\n"
                           % (affiche(nom_ouvert), n))
        console.append("Reprise du comptage de %s : %d %s deja %s.\n"
                       % (affiche(nom_ouvert), n,
                          "oeuf" if n <= 1 else "oeufs",
                          "saisi" if n <= 1 else "saisis"))
        invite = INVITE_NOM[:-3] + " (Entree : %s) : " % affiche(chemin_ouvert)
    gardes = []
    oeufs = saisie(entree, console, disque, repris, gardes,
                   len(repris) if ouvert else 0,
                   affiche(chemin_ouvert) if ouvert else "")
    console.append(liste(oeufs))

    def rien_d_enregistre():
        if ouvert and len(oeufs) == len(repris):
            console.append("Le comptage est inchange dans %s.\n"
                           % affiche(plus.get("inchange", chemin_ouvert)))
        elif oeufs:
            chemin = (affiche(disque.chemin(nom_secours.encode("latin-1")))
                      if nom_secours else None)
            console.append(ou_sont_les_oeufs(len(oeufs), gardes[0], chemin))
        return "".join(console), oeufs, None

    premiere = True
    while True:
        console.append(invite)
        texte = entree.ligne(vide=bool(ouvert))
        console.append("\n\n")
        if texte is None:
            if not premiere or ouvert:
                return rien_d_enregistre()
            texte = b"data"
        if ouvert and texte == b"":
            texte = chemin_ouvert
        premiere = False
        # What the program keeps of a line too long: its first 255 bytes,
        # blanks at their end cut.
        trop_long = len(texte) > 255
        nom = texte[:255].rstrip(BLANCS) if trop_long else texte
        cause = cause_de_forme(texte if b"\0" in texte else nom, trop_long)
        if cause is None:
            cause = disque.cause(nom)
        if cause is None:
            existants = [n for n in (nom, nom_classeur(nom))
                         if disque.existe(n)]
            if existants:
                question = (" -> Le remplacer (n pour non, o pour oui) ?  "
                            if len(existants) == 1 else
                            " -> Les remplacer (n pour non, o pour oui) ?  ")
                # Another counting at the name, or other eggs in a file
                # there, is said.
                dits, autres = dict(remarques), {}
                for n in existants:
                    siens = disque.oeufs(n)
                    if disque.chemin(n) in dits or not siens or \
                            not differences(siens, oeufs):
                        continue
                    if n == nom and (not ouvert or
                                     disque.chemin(n) != chemin_ouvert):
                        autres[n] = (" : c'est un autre comptage (%d %s)"
                                     % (len(siens), "oeuf" if len(siens) == 1
                                        else "oeufs"))
                        continue
                    dits[disque.chemin(n)] = (
                        " et porte d'autres valeurs (%s)"
                        % liste_oeufs(differences(siens, oeufs)))
                console.append("".join(
                    "Le fichier %s existe deja%s%s.\n"
                    % (affiche(n), autres.get(n, ""),
                       dits.get(disque.chemin(n), ""))
                    for n in existants))
                console.append(question)
                oui = oui_non(entree, console, question)
                console.append("\n")
                if oui is None:
                    return rien_d_enregistre()
                if not oui:
                    continue
            cause = disque.cause_ecriture(nom)
        if cause is None:
            console.append("Fichier enregistre : %s\n"
                           % affiche(disque.chemin(nom)))
            classeur = nom_classeur(nom)
            if disque.sur_place(nom):
                if oeufs:
                    console.append("Le fichier de secours %s est garde.\n"
                                   % nom_secours)
            elif disque.cause(classeur) or disque.cause_ecriture(classeur):
                console.append(echec_classeur(classeur))
            else:
                console.append("Classeur enregistre : %s\n"
                               % affiche(disque.chemin(classeur)))
            return "".join(console), oeufs, nom
        console.append(echec(nom, cause, trop_long))


def session(oeufs, nom="comptage.csv", arret=True):
    """The bytes an operator types to record `oeufs` and name the file."""
    t = "".join("%d\n%d\n%d\no\n" % o for o in oeufs)
    return (t + ("0\no\n" if arret else "") + nom + "\n").encode("ascii")


def ecart_type(valeurs):
    """The sample standard deviation of `valeurs` (two or more)."""
    m = sum(valeurs) / len(valeurs)
    return math.sqrt(sum((v - m) ** 2 for v in valeurs) / (len(valeurs) - 1))


def figures(oeufs, stade):
    """What the workbook computes of the eggs of `stade` (None: every egg):
    their number, then per pole (AV, AR) the eggs with cells, the sums, the
    means and the sample standard deviations over the eggs with cells, a
    text where there is none ("Aucun œuf", "Absent", "n < 2")."""
    du = [o for o in oeufs if stade is None or o[0] == stade]
    avec = [[o[i] for o in du if o[i] != 0] for i in (1, 2)]
    resultat = [len(du)] + [len(a) for a in avec]
    resultat += [sum(o[i] for o in du) for i in (1, 2)]
    resultat += [sum(a) / len(a) if a else "Absent" if du else "Aucun œuf"
                 for a in avec]
    resultat += [ecart_type(a) if len(a) >= 2 else "n < 2" if du else
                 "Aucun œuf" for a in avec]
    return resultat


RESUME_TITRES = ["Stade", "Nbre d'œufs", "Œufs avec cellules AV",
                 "Œufs avec cellules AR", "Somme AV", "Somme AR",
                 "Moyenne AV (œufs avec cellules)",
                 "Moyenne AR (œufs avec cellules)",
                 "Écart type AV (œufs avec cellules)",
                 "Écart type AR (œufs avec cellules)"]
# What a figure of the workbook reads where it has no number.
MOTS = ("Absent", "Aucun œuf", "n < 2")
GRAPHIQUE_TITRE = "Valeurs du graphique (figées à l'enregistrement)"
GRAPHIQUE_ENTETES = ["Stade", "Moyenne AV", "Moyenne AR", "n AV", "n AR"]
NOTE = ("Les moyennes de ce résumé portent sur les œufs qui ont des cellules "
        "au pôle ; la ligne « Moyennes pour les %d œufs » de la feuille "
        "Comptage porte sur tous les œufs. Les chiffres suivent une "
        "correction faite dans le tableau des œufs ; le graphique garde les "
        "valeurs de l'enregistrement.")


def formule_ecart(x, stade=None):
    """The workbook's standard deviation of the nonzero cells of range `x`:
    of every egg, or with `stade` (stages' range, key cell) of one stage's,
    a plain formula whose text says why there is none."""
    if stade is None:
        n = 'COUNTIF(%s,"<>0")' % x
        return ('=IF(%s<2,"n < 2",SQRT(MAX(0,(SUMSQ(%s)-SUM(%s)^2/%s)/(%s-1))))'
                % (n, x, x, n, n))
    s, k = stade
    n = "SUMPRODUCT((%s=%s)*(%s<>0))" % (s, k, x)
    return ('=IF(COUNTIF(%s,%s)=0,"Aucun œuf",IF(%s<2,"n < 2",SQRT(MAX(0,'
            '(SUMPRODUCT((%s=%s)*%s^2)-SUMIF(%s,%s,%s)^2/%s)/(%s-1)))))'
            % (s, k, n, s, k, x, s, k, x, n, n))


def classeur(oeufs, repris=False, nom="comptage.xlsx"):
    """The workbook written beside the export, sheet by sheet: {sheet:
    {(row, column letter): (content, value)}}, where the content is a
    formula in the workbook's own (English) syntax or the value itself, and
    the value what the formula computes. Row 2's B holds the start time,
    which only the run knows: it is left out here; its A says "Repris le"
    for a counting gone on with from a .csv (`repris`). `nom` is the
    workbook's name, without its folder: « Données » names the counting by
    its .csv without its ".csv", and gives its start in column F (only the
    run knows it: left out here) unless `repris`."""
    comptage, resume = {}, {}

    def mettre(feuille, ligne, cellules, depuis="A"):
        for col, cellule in zip("ABCDEFGHIJKLMNOP"[ord(depuis) - 65:],
                                cellules):
            if cellule is None:
                continue
            contenu, valeur = (cellule if isinstance(cellule, tuple)
                               else (cellule, cellule))
            feuille[(ligne, col)] = (contenu, valeur)

    n = len(oeufs)
    mettre(comptage, 1, ["Comptage", "et", "Statistiques", "QZ"])
    mettre(comptage, 2, ["Repris le" if repris else "Début du comptage"])
    mettre(comptage, 3, ["*" * 7, "*" * 6, "*" * 13, "*" * 31])
    mettre(comptage, 4, ["Œuf", "Stade œuf", "Cellules AV", "Cellules AR"])
    for e, (s, av, ar) in enumerate(oeufs, 1):
        mettre(comptage, 4 + e, [e, s, av, ar])
    moyennes = []
    if n:
        for i, col in enumerate("BCD"):
            moyennes.append(("=AVERAGE(%s5:%s%d)" % (col, col, 4 + n),
                             sum(o[i] for o in oeufs) / n))
    mettre(comptage, 5 + n, ["Moyennes pour les %d œufs" % n] + moyennes)
    mettre(comptage, 6 + n, [" ", "~" * 15])
    mettre(comptage, 7 + n, [None, "Tableaux par stades"])
    ligne = 7 + n
    for s in range(1, STADES + 1):
        du_stade = [(e, o) for e, o in enumerate(oeufs, 1) if o[0] == s]
        if not du_stade:
            continue
        ligne_stade = ligne + 2
        mettre(comptage, ligne + 1, ["~" * 40])
        mettre(comptage, ligne_stade, ["Stade", s])
        mettre(comptage, ligne + 3, ["Œuf", "Cellules avant",
                                     "Cellules arrière"])
        p = ligne + 4
        # A block's counts are its eggs' cells in the table of eggs.
        for i, (e, (_, av, ar)) in enumerate(du_stade):
            mettre(comptage, p + i, [e, ("=C%d" % (4 + e), av),
                                     ("=D%d" % (4 + e), ar)])
        d = p + len(du_stade) - 1
        mettre(comptage, d + 1, ["Nbre d'œufs", "Nbre de pôles AV",
                                 "Nbre de pôles AR"])
        nb, so, mo = d + 2, d + 3, d + 4
        chiffres = []
        for i, col in ((1, "B"), (2, "C")):
            poles = sum(1 for _, o in du_stade if o[i] != 0)
            somme = sum(o[i] for _, o in du_stade)
            chiffres.append((
                ('=COUNTIF(%s%d:%s%d,"<>0")' % (col, p, col, d), poles),
                ("=SUM(%s%d:%s%d)" % (col, p, col, d), somme),
                ('=IF(%s%d=0,"Absent",%s%d/%s%d)' % (col, nb, col, so, col,
                                                      nb),
                 "Absent" if poles == 0 else somme / poles)))
        mettre(comptage, nb, [len(du_stade)] + [c[0] for c in chiffres])
        mettre(comptage, so, ["Sommes"] + [c[1] for c in chiffres])
        mettre(comptage, mo, ["Moyennes pour les pôles"] +
               [c[2] for c in chiffres])
        ligne = mo + 1  # the block's empty row

    # The summary: a row per stage from 1 to 12 and per other stage that
    # has eggs, then every egg, then the note on what the means are over;
    # every figure a formula over the table of eggs.
    mettre(resume, 1, RESUME_TITRES)
    mettre(resume, 1, [GRAPHIQUE_TITRE], "L")
    avec_oeufs = sorted(set(o[0] for o in oeufs))
    stades = (list(range(1, STADES + 1)) +
              [s for s in avec_oeufs if s > STADES]) if oeufs else []
    t_stades = "Comptage!B5:B%d" % (4 + n)
    t_cellules = ["Comptage!%s5:%s%d" % (c, c, 4 + n) for c in "CD"]
    r = 1
    for s in stades + ([None] if oeufs else []):
        r += 1
        f = figures(oeufs, s)
        if s is None:
            cellules = ["Tous les œufs", ("=COUNT(%s)" % t_stades, n)]
            cellules += [('=COUNTIF(%s,"<>0")' % t_cellules[i], f[1 + i])
                         for i in (0, 1)]
            cellules += [("=SUM(%s)" % t_cellules[i], f[3 + i])
                         for i in (0, 1)]
        else:
            cellules = [s, ("=COUNTIF(%s,A%d)" % (t_stades, r), f[0])]
            cellules += [("=SUMPRODUCT((%s=A%d)*(%s<>0))"
                          % (t_stades, r, t_cellules[i]), f[1 + i])
                         for i in (0, 1)]
            cellules += [("=SUMIF(%s,A%d,%s)" % (t_stades, r, t_cellules[i]),
                          f[3 + i]) for i in (0, 1)]
        cellules += [('=IF(B%d=0,"Aucun œuf",IF(%s%d=0,"Absent",%s%d/%s%d))'
                      % (r, c, r, e, r, c, r), f[5 + i])
                     for i, (c, e) in enumerate((("C", "E"), ("D", "F")))]
        cellules += [(formule_ecart(t_cellules[i],
                                    None if s is None else (t_stades,
                                                            "A%d" % r)),
                      f[7 + i]) for i in (0, 1)]
        mettre(resume, r, cellules)
    # The chart's plain copy: the stages that have eggs, under its headers,
    # their means and the eggs with cells each bar is labelled with.
    for k, s in enumerate(avec_oeufs):
        f = figures(oeufs, s)
        mettre(resume, 3 + k, [s] + [m if not isinstance(m, str) else None
                                     for m in f[5:7]] + f[1:3], "L")
    if oeufs:
        mettre(resume, 2, GRAPHIQUE_ENTETES, "L")
        mettre(resume, r + 1, [NOTE % n])
    return {"Comptage": comptage, "Résumé par stade": resume,
            "Données": donnees([(re.sub(r"\.xlsx$", "", nom, flags=re.I),
                                 "Comptage", oeufs)])}


DONNEES_TITRES = ["Comptage", "Oeuf", "Stade", "Cellules_AV", "Cellules_AR",
                  "Debut"]


def donnees(comptages):
    """Sheet « Données »: its header, then every egg of the `comptages`
    (name, sheet of its table, eggs[, its start, a date, or None]), each a
    formula over its table, then its start where it is known."""
    d = {}
    for col, titre in zip("ABCDEF", DONNEES_TITRES):
        d[(1, col)] = (titre, titre)
    r = 1
    for nom, feuille, oeufs, *debut in comptages:
        debut = debut[0] if debut else None
        ref = feuille if re.fullmatch(r"[A-Za-z]+", feuille) else \
            "'%s'" % feuille.replace("'", "''")
        for e, oeuf in enumerate(oeufs, 1):
            r += 1
            d[(r, "A")] = (nom, nom)
            for col, source, v in zip("BCDE", "ABCD", (e,) + tuple(oeuf)):
                d[(r, col)] = ("=%s!%s%d" % (ref, source, 4 + e), v)
            if debut is not None:
                d[(r, "F")] = (debut, debut)
    return d


def beta_incomplete(x, a, b):
    """The regularized incomplete beta function I_x(a, b), by its continued
    fraction (modified Lentz): this test's own t distribution."""
    if x <= 0:
        return 0.0
    if x >= 1:
        return 1.0
    if x > (a + 1) / (a + b + 2):
        return 1 - beta_incomplete(1 - x, b, a)
    devant = math.exp(math.lgamma(a + b) - math.lgamma(a) - math.lgamma(b) +
                      a * math.log(x) + b * math.log(1 - x)) / a
    petit = 1e-300
    c, d = 1.0, 1 - (a + b) * x / (a + 1)
    d = 1 / (d if abs(d) >= petit else petit)
    f = d
    for m in range(1, 1000):
        for num in (m * (b - m) * x / ((a + 2 * m - 1) * (a + 2 * m)),
                    -(a + m) * (a + b + m) * x / ((a + 2 * m) *
                                                  (a + 2 * m + 1))):
            d = 1 + num * d
            d = 1 / (d if abs(d) >= petit else petit)
            c = 1 + num / c
            c = c if abs(c) >= petit else petit
            f *= c * d
        if abs(c * d - 1) < 1e-16:
            break
    return devant * f


def quantile_beta(q, a, b):
    """The x whose beta_incomplete(x, a, b) is q, by bisection: this test's
    own beta quantile."""
    bas, haut = 0.0, 1.0
    for _ in range(200):
        milieu = (bas + haut) / 2
        if beta_incomplete(milieu, a, b) < q:
            bas = milieu
        else:
            haut = milieu
    return (bas + haut) / 2


def clopper_pearson(k, n):
    """The exact 95 % interval of k successes among n > 0."""
    return (0.0 if k == 0 else quantile_beta(0.025, k, n - k + 1),
            1.0 if k == n else quantile_beta(0.975, k + 1, n - k))


def fisher(k1, n1, k2, n2):
    """Fisher's exact two-sided p value of k1 of n1 against k2 of n2, with
    R's tolerance of 1e-7 for ties."""
    m = k1 + k2
    total = math.comb(n1 + n2, m)

    def loi(x):
        return math.comb(n1, x) * math.comb(n2, m - x) / total

    seuil = loi(k1) * (1 + 1e-7)
    return min(1.0, sum(loi(x) for x in range(max(0, m - n2), min(n1, m) + 1)
                        if loi(x) <= seuil))


AUCUN_TEST = "non testé : aucun œuf"
MOINS_DE_TROIS = "non testé : moins de 3 œufs avec cellules d'un côté"
SANS_ECART = "non testé (écart type nul)"


def welch(x, y):
    """Welch's two-sided test of x against y: the difference of the means,
    its 95 % interval and p; a text where there is no test."""
    if len(x) < 3 or len(y) < 3:
        return MOINS_DE_TROIS
    if len(set(x)) == 1 and len(set(y)) == 1:
        return SANS_ECART
    e = []
    for v in (x, y):
        m = sum(v) / len(v)
        e.append(sum((a - m) ** 2 for a in v) / (len(v) - 1) / len(v))
    difference = sum(x) / len(x) - sum(y) / len(y)
    t = difference / math.sqrt(e[0] + e[1])
    nu = (e[0] + e[1]) ** 2 / (e[0] ** 2 / (len(x) - 1) +
                                e[1] ** 2 / (len(y) - 1))
    b = quantile_beta(0.05, nu / 2, 0.5)
    q = math.sqrt(nu * (1 - b) / b) * math.sqrt(e[0] + e[1])
    return (difference, difference - q, difference + q,
            beta_incomplete(nu / (nu + t * t), nu / 2, 0.5))


def holm(p_values):
    """Holm's adjusted p values of `p_values` (texts stay)."""
    tests = sorted(p for p in p_values if not isinstance(p, str))
    m = len(tests)
    ajustes = []
    for p in p_values:
        if isinstance(p, str):
            ajustes.append(p)
            continue
        ajustes.append(min(1.0, max((m - j) * q for j, q in enumerate(tests)
                                    if q <= p)))
    return ajustes


COMPARAISON_TITRES = ["Stade", "Comptage", "Œufs"] + [
    t.replace("POLE", pole) for pole in ("AV", "AR") for t in (
        "Œufs avec cellules POLE", "% avec cellules POLE",
        "% POLE : IC 95 % bas", "% POLE : IC 95 % haut",
        "% POLE : p (par stade, non ajusté)",
        "Moyenne POLE (œufs avec cellules)",
        "Écart type POLE (œufs avec cellules)",
        "Moyenne POLE (tous les œufs)", "Moyenne POLE : différence",
        "Différence POLE : IC 95 % bas", "Différence POLE : IC 95 % haut",
        "Moyenne POLE : p (par stade, non ajusté)")]
# The table's columns, from A.
COMPARAISON_COLONNES = list("ABCDEFGHIJKLMNOPQRSTUVWXYZ") + ["AA"]
COMPARAISON_NOTES = [
    "Œufs avec cellules, moyennes et écarts types « œufs avec cellules » : "
    "les œufs du stade dont le pôle a au moins une cellule ; « tous les "
    "œufs » compte aussi ceux qui n'en ont pas.",
    "Par stade, chaque comptage est comparé à la référence : la part des "
    "œufs avec cellules par le test exact de Fisher bilatéral (l'intervalle "
    "de chaque part est l'intervalle exact de Clopper-Pearson) ; la moyenne "
    "des œufs avec cellules par le test t de Welch bilatéral, avec la "
    "différence des moyennes (comptage moins référence) et son intervalle. "
    "Ces p ne sont pas ajustés : ils décrivent les stades, ils ne "
    "concluent pas.",
    "Les lignes « Tous stades confondus » mêlent des stades différents : "
    "elles ne se comparent pas d'un comptage à l'autre.",
    "Les chiffres suivent une correction faite dans le tableau des œufs ; "
    "un stade qu'aucun comptage n'avait n'a pas de ligne ; les graphiques "
    "gardent les valeurs de l'enregistrement, leurs stades décalés d'un "
    "comptage à l'autre pour que les points se voient côte à côte."]
COMPARAISON_TESTS = "p par stade calculés (non ajustés) :"


# The guide's comparison of three countings: a control and a treated batch
# of stages 1 to 4, seven and six eggs a stage, and a third with a stage the
# others lack (tools/make-pictures photographs it).
GUIDE_COMPARES = {
    "temoin.csv": [(s, 3 * s + (k * 5) % 7, 0 if k == 6 else 2 * s + (k * 3) % 5)
                   for s in range(1, 5) for k in range(7)],
    "traite.csv": [(s, 0 if k == 0 else 2 * s + (k * 3) % 5, s + (k * 2) % 4)
                   for s in range(1, 5) for k in range(6)],
    "lot C.csv": [(1, 5, 2), (2, 6, 4), (3, 9, 7), (5, 11, 9), (5, 13, 8)],
}

EFFETS_TITRES = {"A": "Comptage", "B": "Pôle et mesure",
                 "D": "Rapport (comptage / référence)", "E": "IC 95 % bas",
                 "F": "IC 95 % haut", "G": "p", "H": "p ajusté (Holm)"}
EFFETS_NOTES = [
    "Présence de cellules : le rapport des cotes de Mantel-Haenszel d'un "
    "œuf avec cellules au pôle dans le comptage sur celle de la référence, "
    "sur les stades où les deux ont des œufs, son intervalle à 95 % "
    "(Robins-Breslow-Greenland) et le test de Cochran-Mantel-Haenszel. "
    "Nombre de cellules : le rapport des taux d'un modèle binomial négatif "
    "des cellules par œuf (le stade et le comptage comme facteurs, tous les "
    "comptages ensemble, sur les stades où un œuf a des cellules au pôle), "
    "son intervalle de Wald à 95 % et son p.",
    "Les p ajustés le sont par la méthode de Holm sur les %d tests de ce "
    "bloc (quatre par comptage comparé à la référence, quels que soient les "
    "œufs) ; un test non estimable y compte pour un p de 1.",
    "Le modèle ne se recalcule pas dans le tableur : après une correction du "
    "tableau des œufs, ses chiffres et les p ajustés disent « à recalculer : "
    "comparer à nouveau ». Le contrôle qui le voit est la somme, sur le "
    "tableau des œufs de chaque comptage, de la ligne de chaque œuf fois "
    "(stade + 997 × AV + 994009 × AR), fois la place du comptage."]
NON_ESTIMABLE = "non estimable"
A_RECALCULER = "à recalculer : comparer à nouveau"


def mantel_haenszel(reference, oeufs, pole):
    """The Mantel-Haenszel figures of `oeufs` against `reference` at `pole`
    (1 AV, 2 AR) over the stages both have: the odds ratio of an egg with
    cells in the counting over the reference's, its bounds and p, each a
    number or the text that says why not."""
    sommes = [0.0] * 7
    for stade in sorted({o[0] for o in reference} & {o[0] for o in oeufs}):
        a = sum(1 for o in reference if o[0] == stade and o[pole])
        b = sum(1 for o in reference if o[0] == stade and not o[pole])
        c = sum(1 for o in oeufs if o[0] == stade and o[pole])
        d = sum(1 for o in oeufs if o[0] == stade and not o[pole])
        n = a + b + c + d
        r, q = a * d / n, b * c / n
        p, qq = (a + d) / n, (b + c) / n
        for i, v in enumerate((r, q, p * r, p * q + qq * r, qq * q,
                               a - (a + b) * (a + c) / n,
                               (a + b) * (c + d) * (a + c) * (b + d) /
                               (n * n * (n - 1)))):
            sommes[i] += v
    r, q, pr, psqr, qs, delta, variance = sommes
    if r + q == 0:
        return (NON_ESTIMABLE,) * 4
    correction = 0.5 if abs(delta) >= 0.5 else 0
    p = math.erfc(math.sqrt((abs(delta) - correction) ** 2 / variance / 2))
    if r == 0 or q == 0:
        return ("infini" if r == 0 else 0.0, NON_ESTIMABLE, NON_ESTIMABLE, p)
    ecart = math.sqrt(pr / (2 * r * r) + psqr / (2 * r * q) +
                      qs / (2 * q * q))
    z = 1.959963984540054  # R's qnorm(0.975)
    return (q / r, math.exp(math.log(q / r) - z * ecart),
            math.exp(math.log(q / r) + z * ecart), p)


def effets(noms, comptages, modele=None):
    """The block of stage-adjusted effects of sheet « Comparaison »: {(row,
    column letter): value}, from row 2. The model's figures and Holm's
    come from `modele` ({(counting, pole): (ratio, low, high, p)} and
    [adjusted p...]) or, when it is a text, are that text (à recalculer);
    without it they are left out."""
    c = {(2, "A"): "Effet par rapport à %s, stade pris en compte" % noms[0]}
    for col, titre in EFFETS_TITRES.items():
        c[(3, col)] = titre
    r = 3
    for i in range(1, len(comptages)):
        for p in (1, 2):
            pole = "AV" if p == 1 else "AR"
            for q, mesure in enumerate(("présence de cellules",
                                        "nombre de cellules")):
                r += 1
                if p == 1 and q == 0:
                    c[(r, "A")] = noms[i]
                c[(r, "B")] = "%s : %s" % (pole, mesure)
                if q == 0:
                    figures = mantel_haenszel(comptages[0], comptages[i], p)
                elif isinstance(modele, str):
                    figures = (modele,) * 4
                elif modele is not None:
                    figures = modele[0][(i, p)]
                else:
                    continue
                for col, v in zip("DEFG", figures):
                    c[(r, col)] = v
                if isinstance(modele, str):
                    c[(r, "H")] = modele
                elif modele is not None:
                    c[(r, "H")] = modele[1][4 * (i - 1) + 2 * (p - 1) + q]
    for k, note in enumerate(EFFETS_NOTES):
        c[(r + 1 + k, "A")] = note.replace("%d", str(4 * (len(comptages) - 1)))
    return c


def premiere_ligne(k):
    """The per-stage table's first row, for `k` countings."""
    return 1 + 2 + 4 * (k - 1) + 3 + 3


def comparaison(noms, comptages, avec=None, modele=None):
    """What sheet « Comparaison » shows of the `comptages` (lists of eggs),
    whose sheets are `noms`: {(row, column letter): value} of its block of
    effects (see effets, `modele`), its table (columns A to AA), its
    reference line, its notes and the count of its per-stage tests, and
    that count. Its rows are the stages of `avec`, by default those the
    eggs have."""
    c = {(1, "A"): "Référence : %s (le premier fichier donné)" % noms[0]}
    c.update(effets(noms, comptages, modele))
    r = premiere_ligne(len(comptages)) - 1
    for k, titre in enumerate(COMPARAISON_TITRES):
        c[(r, COMPARAISON_COLONNES[k])] = titre
    if avec is None:
        avec = {o[0] for oeufs in comptages for o in oeufs}
    stades = sorted(avec)
    tests = 0
    for stade in stades + [None]:
        for i, oeufs in enumerate(comptages):
            r += 1
            if i == 0:
                c[(r, "A")] = "Tous stades confondus" if stade is None \
                    else stade
            c[(r, "B")] = noms[i]
            du = [o for o in oeufs if stade is None or o[0] == stade]
            c[(r, "C")] = len(du)
            for p in (1, 2):
                cols = COMPARAISON_COLONNES[3 + 12 * (p - 1):15 + 12 * (p - 1)]
                x = [o[p] for o in du if o[p] != 0]
                aucun = "Aucun œuf"
                c[(r, cols[0])] = len(x)
                c[(r, cols[1])] = len(x) / len(du) if du else aucun
                ci = clopper_pearson(len(x), len(du)) if du else (aucun,) * 2
                c[(r, cols[2])], c[(r, cols[3])] = ci
                c[(r, cols[5])] = sum(x) / len(x) if x else \
                    "Absent" if du else aucun
                c[(r, cols[6])] = ecart_type(x) if len(x) >= 2 else \
                    "n < 2" if x else "Absent" if du else aucun
                c[(r, cols[7])] = sum(o[p] for o in du) / len(du) if du \
                    else aucun
                ref_du = [o for o in comptages[0]
                          if stade is not None and o[0] == stade]
                if stade is None:
                    c[(r, cols[4])] = c[(r, cols[11])] = \
                        "non testé (stades mêlés)"
                elif i == 0:
                    c[(r, cols[4])] = c[(r, cols[11])] = \
                        "référence" if du else AUCUN_TEST
                elif not du or not ref_du:
                    for col in cols[8:12] + [cols[4]]:
                        c[(r, col)] = AUCUN_TEST
                else:
                    ref = [o[p] for o in ref_du if o[p] != 0]
                    c[(r, cols[4])] = fisher(len(ref), len(ref_du), len(x),
                                             len(du))
                    w = welch(x, ref)
                    for k, col in enumerate(cols[8:12]):
                        c[(r, col)] = w if isinstance(w, str) else w[k]
                    tests += 1 + (not isinstance(w, str))
    for k, note in enumerate(COMPARAISON_NOTES):
        c[(r + 2 + k, "A")] = note
    c[(r + 2 + len(COMPARAISON_NOTES), "A")] = COMPARAISON_TESTS
    c[(r + 2 + len(COMPARAISON_NOTES), "D")] = tests
    return c, tests
