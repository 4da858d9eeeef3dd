"""Reads a workbook written by comptage back with openpyxl (Debian's
python3-openpyxl) and compares it with the model, cell by cell: every
formula and every value stored with it, both sheets, and the chart."""

import datetime
import math
import os
import re
import sys

try:
    import openpyxl
except ImportError:  # another python3 may come first on PATH
    openpyxl = None

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import modele  # noqa: E402


def disponible():
    return openpyxl is not None


def cellules(chemin):
    """{sheet: {(row, column letter): (content, value)}} of the workbook,
    and {sheet: [the series of each chart]}, a series being (categories'
    range, their cached values, values' range, their cached values by
    index)."""
    chemin = os.fsdecode(chemin)
    formules = openpyxl.load_workbook(chemin)
    valeurs = openpyxl.load_workbook(chemin, data_only=True)
    lu, graphiques = {}, {}
    for nom in formules.sheetnames:
        feuille = {}
        for ligne in formules[nom].iter_rows():
            for c in ligne:
                if c.value is None:
                    continue
                v = valeurs[nom][c.coordinate].value
                feuille[(c.row, c.column_letter)] = (c.value, v)
        lu[nom] = feuille
        graphiques[nom] = [[serie(s) for s in g.series]
                           for g in formules[nom]._charts]
    return lu, graphiques


def largeurs(chemin, nom):
    """{column letter: width} of the sheet `nom`, for the columns given
    one."""
    feuille = openpyxl.load_workbook(os.fsdecode(chemin))[nom]
    lu = {}
    for d in feuille.column_dimensions.values():
        if d.width and d.min and d.max:
            for i in range(d.min, d.max + 1):
                lu[openpyxl.utils.get_column_letter(i)] = d.width
    return lu


def formes(chemin, oeufs):
    """What differs in the look the model cannot hold: every "Absent",
    "Aucun œuf" and "n < 2" right-aligned like the numbers beside it, on
    both sheets; the note under
    the summary across columns A to F, wrapped, on a row tall enough."""
    dits = []
    classeur = openpyxl.load_workbook(os.fsdecode(chemin), data_only=True)
    for feuille in classeur.worksheets:
        for ligne in feuille.iter_rows():
            for c in ligne:
                if c.value in modele.MOTS and \
                        c.alignment.horizontal != "right":
                    dits.append("%s!%s: %s aligned %r"
                                % (feuille.title, c.coordinate, c.value,
                                   c.alignment.horizontal))
    if oeufs:
        resume = classeur["Résumé par stade"]
        ligne = 3 + modele.STADES + len(set(o[0] for o in oeufs
                                            if o[0] > modele.STADES))
        plages = [str(p) for p in resume.merged_cells.ranges]
        note = resume["A%d" % ligne]
        if plages != ["A%d:F%d" % (ligne, ligne)]:
            dits.append("merged %r, expected the note's row %d"
                        % (plages, ligne))
        if not note.alignment.wrap_text:
            dits.append("the note is not wrapped")
        if (resume.row_dimensions[ligne].height or 0) < 30:
            dits.append("the note's row is %r points high"
                        % resume.row_dimensions[ligne].height)
    return dits


def serie(s):
    """A chart's series whose data are numbers (None for another kind): a
    column chart's categories and values, a chart of points' x and y."""
    axes = (s.cat, s.val) if s.val is not None else (s.xVal, s.yVal)
    refs = [getattr(d, "numRef", None) for d in axes]
    if None in refs:
        return None

    def cache(ref):
        return [] if ref.numCache is None else ref.numCache.pt
    return (refs[0].f, [p.v for p in cache(refs[0])],
            refs[1].f, {p.idx: p.v for p in cache(refs[1])})


def etiquettes(chemin):
    """The labels of each chart's bars, in the order the charts were made:
    per series {point: its text, or None where the label is deleted}."""
    import re
    import zipfile
    import xml.etree.ElementTree as ET
    ns = {"c": "http://schemas.openxmlformats.org/drawingml/2006/chart",
          "a": "http://schemas.openxmlformats.org/drawingml/2006/main"}
    graphiques = []
    with zipfile.ZipFile(os.fsdecode(chemin)) as z:
        noms = [n for n in z.namelist()
                if re.fullmatch(r"xl/charts/chart[0-9]+\.xml", n)]
        noms.sort(key=lambda n: int(re.search(r"([0-9]+)\.xml", n).group(1)))
        for nom in noms:
            racine = ET.fromstring(z.read(nom))
            series = []
            for ser in racine.iter("{%s}ser" % ns["c"]):
                points = {}
                for d in ser.findall("c:dLbls/c:dLbl", ns):
                    idx = int(d.find("c:idx", ns).get("val"))
                    efface = d.find("c:delete", ns)
                    texte = "".join(t.text or "" for t in d.iter(
                        "{%s}t" % ns["a"]))
                    points[idx] = None if efface is not None and \
                        efface.get("val") == "1" else texte
                series.append(points)
            graphiques.append(series)
    return graphiques


def egal(a, b):
    if isinstance(a, float) or isinstance(b, float):
        return (isinstance(a, (int, float)) and isinstance(b, (int, float))
                and math.isclose(a, b, rel_tol=1e-15, abs_tol=1e-300))
    return a == b and type(a) is type(b)


def ecarts(chemin, oeufs, debut=None, fin=None, repris=False):
    """What differs between the workbook and the model, as lines of text
    (empty when none). `debut` and `fin` bound the start time in B2;
    `repris`: A2 says "Repris le"."""
    lu, graphiques = cellules(chemin)
    nom = os.path.basename(chemin)
    if isinstance(nom, bytes):
        nom = nom.decode("utf-8", "replace")
    # A cell's text holds no control: each is U+FFFD, as a byte of no
    # UTF-8 character is.
    nom = re.sub("[\x00-\x1f\x7f]", "\ufffd", nom)
    attendu = modele.classeur(oeufs, repris, nom)
    dits = []
    if list(lu) != list(attendu):
        return ["sheets %r, expected %r" % (list(lu), list(attendu))]
    quand = lu["Comptage"].pop((2, "B"), (None, None))[1]
    if not isinstance(quand, datetime.datetime):
        dits.append("B2 is not a date and time: %r" % (quand,))
    # B2 keeps whole seconds, and the program's clock may read a few
    # milliseconds behind Python's (time() is the kernel's coarse clock):
    # the bounds are whole seconds, one either side.
    elif debut and not (debut.replace(microsecond=0) -
                        datetime.timedelta(seconds=1) <= quand <=
                        fin + datetime.timedelta(seconds=1)):
        dits.append("B2 %s is not the start of the run" % quand)
    # « Données »'s column F: each egg's counting's start, B2's, unless the
    # counting was taken up from a .csv (B2 is then when).
    donnees = lu["Données"]
    for ligne in range(2, len(oeufs) + 2):
        debut_oeuf = donnees.pop((ligne, "F"), (None, None))[1]
        if debut_oeuf != (None if repris else quand):
            dits.append("Données!F%d: %r, expected %r"
                        % (ligne, debut_oeuf, None if repris else quand))
    for feuille in attendu:
        for cle in sorted(set(lu[feuille]) | set(attendu[feuille])):
            a = attendu[feuille].get(cle)
            b = lu[feuille].get(cle)
            if a is None or b is None or not (egal(a[0], b[0]) and
                                              egal(a[1], b[1])):
                dits.append("%s!%s%d: %r, expected %r"
                            % (feuille, cle[1], cle[0], b, a))
    # One chart of the means per stage, drawn from the plain values at the
    # right of the summary, which its cache holds too: a viewer that does
    # not compute draws the same bars.
    resume = lu["Résumé par stade"]
    stades = sorted(set(o[0] for o in oeufs))
    attendus = []
    for i, col in enumerate("MN"):
        plage = "'Résumé par stade'!$%s$3" % col
        if len(stades) > 1:  # a range of one cell is written as that cell
            plage += ":$%s$%d" % (col, 2 + len(stades))
        valeurs = {}
        for k in range(len(stades)):
            cellule = resume.get((3 + k, col))
            if cellule is not None:
                valeurs[k] = cellule[1]
        attendus.append((plage.replace(col, "L"),
                         [float(resume[(3 + k, "L")][1])
                          for k in range(len(stades))], plage, valeurs))
    if graphiques["Résumé par stade"] != ([attendus] if oeufs else []) or \
            graphiques["Comptage"]:
        dits.append("charts %r, expected %r" % (graphiques, attendus))
    # Each bar labelled with its eggs with cells; no label without a bar.
    labels = [[{k: None if modele.figures(oeufs, s)[1 + p] == 0 else
                "n = %d" % modele.figures(oeufs, s)[1 + p]
                for k, s in enumerate(stades)} for p in (0, 1)]]
    if etiquettes(chemin) != (labels if oeufs else []):
        dits.append("labels %r, expected %r" % (etiquettes(chemin), labels))
    return dits + formes(chemin, oeufs)


def oeufs(chemin):
    """The eggs of the table of sheet « Comptage » of the workbook
    `chemin`, or None (no openpyxl, no such table)."""
    if openpyxl is None:
        return None
    try:
        feuille = openpyxl.load_workbook(os.fsdecode(chemin),
                                         data_only=True)["Comptage"]
    except Exception:  # not a workbook of a counting
        return None
    lus = []
    for ligne in feuille.iter_rows(min_row=5, max_col=4, values_only=True):
        if ligne[0] != len(lus) + 1 or not all(isinstance(v, int)
                                               for v in ligne):
            break
        lus.append(tuple(ligne[1:]))
    return lus or None
