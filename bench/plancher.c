/* The floor of the benchmark: a minimal C program that does the work of a
 * comptage session the plainest way, to measure comptage against. It greets,
 * leads the dialogue (integers and o/O/n/N answers read one character at a
 * time), and after every confirmed egg writes the export so far to a
 * temporary file (built in a buffer by hand, one write), flushes it to the disk, renames it over the
 * recovery file (whose lock it takes at the first egg) and flushes the folder; then prints the list, reads the
 * name, writes the .csv the same way, removes the recovery file, and writes
 * the workbook with the same libxlsxwriter calls as comptage, in a folder of
 * its own, its error output sent nowhere, then renamed out. The benchmark
 * checks that its .csv is comptage's, byte for byte.
 *
 * It trusts its input (the benchmark's sessions): no failed read, no name
 * that gives no file. */

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include <xlsxwriter.h>

/* Eggs are numbered from 1, so the tables below have one entry more than this and entry 0 stays
   unused. */
#define OEUFS 100
#define STADES 12

/* The state that main fills and the two writers read back. An egg's three entries are stored
   before nombre moves to its number, so entries 1 to nombre hold confirmed eggs. */
static int stade[OEUFS + 1], av[OEUFS + 1], ar[OEUFS + 1], nombre;

/* A whole number followed by a blank or the end: 1; the end: 0; anything
 * else drops its line: -1, and the question is asked again. (The floor
 * does not check the range: its sessions are valid.) */
static int lire_entier(int *v) {
  /* For "-12" followed by a line break, signe becomes -1, x goes 1 then 12, and *v receives -12.
     chiffres tells a real 0 from a sign with no digit behind it. */
  int c, signe = 1, x = 0, chiffres = 0;
  while ((c = getchar_unlocked()) == ' ' || (c >= '\t' && c <= '\r'))
    ;
  /* *v is left as it was, so at the end of the input the caller keeps its previous value. */
  if (c == EOF) return 0;
  if (c == '-' || c == '+') {
    signe = c == '-' ? -1 : 1;
    c = getchar_unlocked();
  }
  for (; c >= '0' && c <= '9'; c = getchar_unlocked(), chiffres = 1)
    x = x * 10 + c - '0';
  /* "12x" is refused here, as is a lone "-". The character already read is tested first, so when
     it is the line break itself the following line is not swallowed. */
  if (!chiffres || (c != EOF && c != ' ' && (c < '\t' || c > '\r'))) {
    while (c != EOF && c != '\n') c = getchar_unlocked();
    return -1;
  }
  /* The blank after the number goes back to the input, where the next reader skips it with its
     leading blanks. Pushing back EOF does nothing. */
  ungetc(c, stdin);
  *v = signe * x;
  return 1;
}

static void demander(const char *question, int *v) {
  printf("%s", question);
  fflush(stdout);
  /* Only -1 asks again; 0, the end of the input, leaves the loop too with *v unchanged. The
     repeated question drops its leading line break because the message before it already ends with
     one. */
  while (lire_entier(v) < 0)
    printf("Entrer un nombre entier.\n%s", question + (*question == '\n'));
}

/* The answer: after blanks, o/O/n/N with its word; any other character
 * drops its line, and the question is asked again. */
static int lire_reponse(const char *question) {
  int c, r;
  for (;;) {
    while ((c = getchar_unlocked()) == ' ' || (c >= '\t' && c <= '\r'))
      ;
    /* EOF leaves the loop like a valid letter and is returned as the answer, so the caller has to
       test for it. */
    if (c == EOF || c == 'o' || c == 'O' || c == 'n' || c == 'N') break;
    while (c != EOF && c != '\n') c = getchar_unlocked();
    printf("Repondre o pour oui ou n pour non.\n%s", question);
    fflush(stdout);
  }
  r = c;
  /* The rest of the word is dropped, so "oui" counts as "o". The space or line break that ends it
     is pushed back for the next reader. */
  while ((c = getchar_unlocked()) != EOF && c != ' ' && c != '\n')
    ;
  ungetc(c, stdin);
  return r;
}

/* The export, built in one buffer by hand: literals copied, integers
 * formatted by a loop of divisions. */
static char tampon[1 << 16];
/* The write position in tampon. ecrire_export resets it, then mettre, entier, cellule and plage
   move it forward; none of them writes a closing zero, since the length comes from p - tampon. */
static char *p;

static void mettre(const char *t) {
  while (*t) *p++ = *t++;
}

static void entier(long v) {
  char c[20];
  int i = 0;
  /* The negation is done in unsigned arithmetic, so that the smallest long, which has no positive
     counterpart, is still defined. */
  unsigned long u = v < 0 ? 0 - (unsigned long)v : (unsigned long)v;
  if (v < 0) *p++ = '-';
  /* Digits come out lowest first and are copied back in reverse: 120 is stored as 0, 2, 1. Testing
     after the first pass makes 0 print one digit. */
  do c[i++] = (char)('0' + u % 10);
  while ((u /= 10) != 0);
  while (i > 0) *p++ = c[--i];
}

static void cellule(char col, int ligne) {
  *p++ = col;
  entier(ligne);
}

/* Builds a spreadsheet range such as B5:B14 from one column letter and two row numbers, counted
   from 1. */
static void plage(char col, int premiere, int derniere) {
  cellule(col, premiere);
  *p++ = ':';
  cellule(col, derniere);
}

static size_t ecrire_export(void) {
  int n, s, k, c, d, premiere, ligne;
  /* Each call rebuilds the export from the first byte, so the buffer holds just the latest state. */
  p = tampon;
  /* These literals make four rows, which puts egg n on row 4 + n. The formulas below depend on
     that count, so a row added here must be added there too. */
  mettre("Comptage\tet\tStatistiques\tQZ\r\n"
         "SELECTIONNER\tCOL A\tDONNEES\t"
         "CONVERTIR > DELIMITE > TABULATION > TERMINER\r\n"
         "*******\t******\t*************\t*******************************\r\n"
         "Oeuf\tStade Oeuf\tCellules AV\tCellules AR\r\n");
  for (n = 1; n <= nombre; n++) {
    entier(n);
    *p++ = '\t';
    entier(stade[n]);
    *p++ = '\t';
    entier(av[n]);
    *p++ = '\t';
    entier(ar[n]);
    mettre("\r\n");
  }
  mettre("Moyennes pour les ");
  entier(nombre);
  mettre(" Oeufs");
  for (c = 0; c < 3; c++) {
    mettre("\t=MOYENNE(");
    /* Columns B, C and D hold the stage and the two cell counts; with 3 eggs the first range is
       B5:B7. */
    plage((char)('B' + c), 5, 4 + nombre);
    *p++ = ')';
  }
  mettre("\r\n \t~~~~~~~~~~~~~~~\r\n\tTableaux par stades\r\n");
  /* ligne is the number of the last row written so far: four heading rows, the eggs, the averages,
     the tildes and the title. With 3 eggs it is 10. */
  ligne = 7 + nombre;
  for (s = 1; s <= STADES; s++) {
    /* A first pass counts the eggs of the stage, because a stage without eggs gets no block and
       the formulas need the block's last row. Stages above STADES have no block at all. */
    for (k = 0, n = 1; n <= nombre; n++) k += stade[n] == s;
    if (k == 0) continue;
    mettre("~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~\r\nStade\t");
    entier(s);
    mettre("\r\nOeuf\tCellules Avant\tCellules Arriere\r\n");
    /* Three heading rows come before the block's eggs. With ligne at 10 and 2 eggs, premiere is 14
       and d, the last egg's row, is 15. */
    premiere = ligne + 4;
    d = premiere + k - 1;
    for (n = 1; n <= nombre; n++) {
      if (stade[n] != s) continue;
      entier(n);
      *p++ = '\t';
      entier(av[n]);
      *p++ = '\t';
      entier(ar[n]);
      mettre("\r\n");
    }
    mettre("Nbre d oeufs\tNbre de poles AV\tNbre de poles AR\r\n");
    entier(k);
    for (c = 0; c < 2; c++) {
      mettre("\t=NB.SI(");
      plage((char)('B' + c), premiere, d);
      mettre(";\"<>0\")");
    }
    mettre("\r\nSommes");
    for (c = 0; c < 2; c++) {
      mettre("\t=SOMME(");
      plage((char)('B' + c), premiere, d);
      *p++ = ')';
    }
    mettre("\r\nMoyennes pour les poles");
    for (c = 0; c < 2; c++) {
      mettre("\t=SI(");
      /* Row d + 2 holds the counts of non-zero cells and d + 3 the sums, so the formula gives
         "Absent" instead of dividing by zero. */
      cellule((char)('B' + c), d + 2);
      mettre("=0;\"Absent\";");
      cellule((char)('B' + c), d + 3);
      *p++ = '/';
      cellule((char)('B' + c), d + 2);
      *p++ = ')';
    }
    mettre("\r\n\r\n");
    /* After the last egg come a heading, the counts, the sums, the averages and a blank row. In
       the example above, d = 15 gives 20, and the next block starts on row 21. */
    ligne = d + 5;
  }
  return (size_t)(p - tampon);
}

/* A rename or a removal changes the folder, not the file, so the folder needs its own fsync for
   the change to survive a power cut. */
static void synchroniser_dossier(void) {
  int d = open(".", O_RDONLY);
  fsync(d);
  close(d);
}

/* The export, whole, under `nom`: a temporary file flushed and renamed. */
static void ecrire_entier(const char *nom, int premiere) {
  size_t taille = ecrire_export();
  /* O_EXCL makes the open fail if the temporary name is already there, so each export has to
     rename the file away before the next one starts. */
  int f = open("plancher.tmp", O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (write(f, tampon, taille) != (ssize_t)taille) exit(1);
  /* The contents must be on the disk before the rename; in the other order a crash could leave the
     final name on an incomplete file. */
  fsync(f);
  close(f);
  if (premiere) {
    /* Flag 1 is RENAME_NOREPLACE on Linux: the call fails rather than replace a file that already
       has this name. */
    syscall(SYS_renameat2, AT_FDCWD, "plancher.tmp", AT_FDCWD, nom, 1);
  } else {
    /* A plain rename replaces the previous export in one step, so a reader finds either the old
       file or the new one, whole. */
    rename("plancher.tmp", nom);
  }
  synchroniser_dossier();
}

static void texte(lxw_worksheet *ws, int l, int c, const char *t,
                  lxw_format *f) {
  /* texte, formule, moyenne and chiffre take rows counted from 1, as formulas write them, while
     libxlsxwriter counts from 0. Direct worksheet_ calls in this file pass the library's
     numbering, so the two differ by one. */
  worksheet_write_string(ws, l - 1, c, t, f);
}

static void formule(lxw_worksheet *ws, int l, int c, const char *t, double v,
                    lxw_format *f) {
  /* The library does not calculate formulas, so the result is stored beside the text for programs
     that show a workbook without recalculating it. v must therefore equal what the formula gives. */
  worksheet_write_formula_num(ws, l - 1, c, t, f, v);
}

static void moyenne(lxw_worksheet *ws, int l, int c, const char *t, long somme,
                    int nb, lxw_format *f) {
  /* The stored result follows the formula's own test: the text when no egg has cells, which also
     avoids dividing by zero here. */
  if (nb == 0)
    worksheet_write_formula_str(ws, l - 1, c, t, f, "Absent");
  else
    formule(ws, l, c, t, (double)somme / nb, f);
}

/* A figure over `k` eggs, `nb` of them with cells: its text when it has
 * none (`minimum` eggs with cells needed), else its value. */
static void chiffre(lxw_worksheet *ws, int l, int c, const char *t, int k,
                    int nb, int minimum, double v, lxw_format *f) {
  /* The order of the tests matches the nested IFs of the formulas passed in: no egg first, then
     too few eggs with cells, then the number. */
  if (k == 0)
    worksheet_write_formula_str(ws, l - 1, c, t, f, "Aucun œuf");
  else if (nb < minimum)
    worksheet_write_formula_str(ws, l - 1, c, t, f,
                                minimum == 1 ? "Absent" : "n < 2");
  else
    formule(ws, l, c, t, v, f);
}

/* The sample standard deviation of the non-zero values of `v` among the
 * eggs of stage `s` (all eggs when s is 0). */
static double ecart(const int *v, int s) {
  /* Needs at least two non-zero values, since the result divides by k - 1; the caller checks this.
     For 2, 4 and 0, k is 2, the mean 3, the squares add up to 2, and the result is the square root
     of 2. */
  double somme = 0, carres = 0, m;
  int n, k = 0;
  for (n = 1; n <= nombre; n++)
    if ((s == 0 || stade[n] == s) && v[n] != 0) somme += v[n], k++;
  m = somme / k;
  for (n = 1; n <= nombre; n++)
    if ((s == 0 || stade[n] == s) && v[n] != 0)
      carres += (v[n] - m) * (v[n] - m);
  return sqrt(carres / (k - 1));
}

static void ecrire_classeur(const char *nom, const struct tm *debut) {
  static const char *titres[] = {
      "Stade", "Nbre d'œufs", "Œufs avec cellules AV",
      "Œufs avec cellules AR", "Somme AV", "Somme AR",
      "Moyenne AV (œufs avec cellules)", "Moyenne AR (œufs avec cellules)",
      "Écart type AV (œufs avec cellules)",
      "Écart type AR (œufs avec cellules)"};
  static const char *const resume = "Résumé par stade";
  lxw_workbook_options options = {0};
  lxw_workbook *wb;
  lxw_worksheet *ws, *rs;
  lxw_format *gras, *entete, *decimales, *date, *note;
  lxw_datetime quand;
  char t[160], r[640], plage[2][32], stades_t[32];
  long sommes[3] = {0, 0, 0};
  /* liste holds each stage found once, so at most one per egg. lignes adds the stages 1 to STADES,
     hence its larger size. */
  int liste[OEUFS], nb_stades = 0, lignes[STADES + OEUFS], nb_lignes = 0;
  int effectifs[2][OEUFS];
  char etiquettes[2][OEUFS][16];
  lxw_chart_data_label labels[2][OEUFS];
  lxw_chart_data_label *tableaux[2][OEUFS + 1];
  lxw_worksheet *ds;
  const char *fin = strrchr(nom, '/');
  char fichier[256];
  int n, s, c, i, j, k, p, d, l, ligne;
  char dossier[] = "plancher-XXXXXX", chemin[32];
  int garde, nulle;
  FILE *f;
  /* mkdtemp replaces the X's in dossier with the name it creates, so chemin can only be built
     afterwards. */
  mkdtemp(dossier);
  snprintf(chemin, sizeof chemin, "%s/classeur.tmp", dossier);
  fflush(stderr);
  /* Keeps a copy of the real error output, put back after workbook_close. Standard error is
     flushed first so that pending text does not go to /dev/null. */
  garde = dup(2);
  nulle = open("/dev/null", O_WRONLY);
  dup2(nulle, 2);
  close(nulle);
  /* The library's own temporary files go into the same private folder. */
  options.tmpdir = dossier;
  wb = workbook_new_opt(chemin, &options);
  gras = workbook_add_format(wb);
  entete = workbook_add_format(wb);
  decimales = workbook_add_format(wb);
  date = workbook_add_format(wb);
  note = workbook_add_format(wb);
  ws = workbook_add_worksheet(wb, "Comptage");
  rs = workbook_add_worksheet(wb, resume);
  ds = workbook_add_worksheet(wb, "Données");
  format_set_bold(gras);
  format_set_bold(entete);
  format_set_text_wrap(entete);
  format_set_align(entete, LXW_ALIGN_VERTICAL_TOP);
  format_set_num_format(decimales, "0.00");
  format_set_align(decimales, LXW_ALIGN_RIGHT);
  format_set_num_format(date, "dd/mm/yyyy hh:mm:ss");
  format_set_text_wrap(note);
  format_set_align(note, LXW_ALIGN_VERTICAL_TOP);

  texte(ws, 1, 0, "Comptage", gras);
  texte(ws, 1, 1, "et", gras);
  texte(ws, 1, 2, "Statistiques", gras);
  texte(ws, 1, 3, "QZ", gras);
  texte(ws, 2, 0, "Début du comptage", NULL);
  /* struct tm counts years from 1900 and months from 0; lxw_datetime wants the calendar values. */
  quand.year = debut->tm_year + 1900;
  quand.month = debut->tm_mon + 1;
  quand.day = debut->tm_mday;
  quand.hour = debut->tm_hour;
  quand.min = debut->tm_min;
  quand.sec = debut->tm_sec;
  worksheet_write_datetime(ws, 1, 1, &quand, date);
  texte(ws, 3, 0, "*******", NULL);
  texte(ws, 3, 1, "******", NULL);
  texte(ws, 3, 2, "*************", NULL);
  texte(ws, 3, 3, "*******************************", NULL);
  texte(ws, 4, 0, "Œuf", gras);
  texte(ws, 4, 1, "Stade œuf", gras);
  texte(ws, 4, 2, "Cellules AV", gras);
  texte(ws, 4, 3, "Cellules AR", gras);
  for (n = 1; n <= nombre; n++) {
    /* Row 3 + n counted from 0 is row 4 + n in formulas, the same place as in the .csv. */
    worksheet_write_number(ws, 3 + n, 0, n, NULL);
    worksheet_write_number(ws, 3 + n, 1, stade[n], NULL);
    worksheet_write_number(ws, 3 + n, 2, av[n], NULL);
    worksheet_write_number(ws, 3 + n, 3, ar[n], NULL);
    sommes[0] += stade[n];
    sommes[1] += av[n];
    sommes[2] += ar[n];
  }
  snprintf(t, sizeof t, "Moyennes pour les %d œufs", nombre);
  texte(ws, 5 + nombre, 0, t, gras);
  /* With no egg there is neither a range to average nor a count to divide by, so the cells are
     left out. */
  for (c = 0; nombre > 0 && c < 3; c++) {
    snprintf(t, sizeof t, "=AVERAGE(%c5:%c%d)", 'B' + c, 'B' + c, 4 + nombre);
    formule(ws, 5 + nombre, 1 + c, t, (double)sommes[c] / nombre, decimales);
  }
  texte(ws, 6 + nombre, 0, " ", NULL);
  texte(ws, 6 + nombre, 1, "~~~~~~~~~~~~~~~", NULL);
  texte(ws, 7 + nombre, 1, "Tableaux par stades", gras);
  /* The rows follow the same arithmetic as ecrire_export: ligne is the last row used, p the
     block's first egg and d its last. */
  ligne = 7 + nombre;
  for (s = 1; s <= STADES; s++) {
    int poles[2] = {0, 0};
    long som[2] = {0, 0};
    for (k = 0, n = 1; n <= nombre; n++) k += stade[n] == s;
    if (k == 0) continue;
    texte(ws, ligne + 1, 0, "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~", NULL);
    texte(ws, ligne + 2, 0, "Stade", gras);
    worksheet_write_number(ws, ligne + 1, 1, s, gras);
    texte(ws, ligne + 3, 0, "Œuf", gras);
    texte(ws, ligne + 3, 1, "Cellules avant", gras);
    texte(ws, ligne + 3, 2, "Cellules arrière", gras);
    p = ligne + 4;
    d = p - 1;
    for (n = 1; n <= nombre; n++) {
      if (stade[n] != s) continue;
      d++;
      worksheet_write_number(ws, d - 1, 0, n, NULL);
      /* The block points at the egg table instead of copying the number, so a correction made
         there carries through to the block's counts, sums and averages. */
      snprintf(t, sizeof t, "=C%d", 4 + n);
      formule(ws, d, 1, t, av[n], NULL);
      snprintf(t, sizeof t, "=D%d", 4 + n);
      formule(ws, d, 2, t, ar[n], NULL);
      poles[0] += av[n] != 0;
      poles[1] += ar[n] != 0;
      som[0] += av[n];
      som[1] += ar[n];
    }
    texte(ws, d + 1, 0, "Nbre d'œufs", gras);
    texte(ws, d + 1, 1, "Nbre de pôles AV", gras);
    texte(ws, d + 1, 2, "Nbre de pôles AR", gras);
    /* Row d + 1 counted from 0 is row d + 2, the one that holds the counts of the two poles. */
    worksheet_write_number(ws, d + 1, 0, k, NULL);
    texte(ws, d + 3, 0, "Sommes", NULL);
    texte(ws, d + 4, 0, "Moyennes pour les pôles", NULL);
    for (c = 0; c < 2; c++) {
      snprintf(t, sizeof t, "=COUNTIF(%c%d:%c%d,\"<>0\")", 'B' + c, p, 'B' + c,
               d);
      formule(ws, d + 2, 1 + c, t, poles[c], NULL);
      snprintf(t, sizeof t, "=SUM(%c%d:%c%d)", 'B' + c, p, 'B' + c, d);
      formule(ws, d + 3, 1 + c, t, som[c], NULL);
      snprintf(t, sizeof t, "=IF(%c%d=0,\"Absent\",%c%d/%c%d)", 'B' + c, d + 2,
               'B' + c, d + 3, 'B' + c, d + 2);
      moyenne(ws, d + 4, 1 + c, t, som[c], poles[c], decimales);
    }
    ligne = d + 5;
  }

  /* The summary: every stage from 1 to 12 and every other that has eggs,
   * in order, then every egg; to the right, the stages that have eggs. */
  for (c = 0; c < 10; c++) texte(rs, 1, c, titres[c], entete);
  texte(rs, 1, 11, "Valeurs du graphique (figées à l'enregistrement)", gras);
  for (n = 1; n <= nombre; n++) {
    /* An insertion sort without duplicates: i stops at the first stage not below this one. Stages
       3, 1, 3 give 3, then 1 and 3, and the last 3 is skipped. */
    for (i = 0; i < nb_stades && liste[i] < stade[n]; i++)
      ;
    if (i < nb_stades && liste[i] == stade[n]) continue;
    /* Shifts the larger stages one place up, from the end so that none is overwritten, and counts
       the new one. */
    for (j = nb_stades++; j > i; j--) liste[j] = liste[j - 1];
    liste[i] = stade[n];
  }
  nb_lignes = 0;
  for (s = 1; nombre > 0 && s <= STADES; s++) lignes[nb_lignes++] = s;
  /* liste is sorted, so the stages above STADES follow 1 to 12 in order. */
  for (i = 0; nombre > 0 && i < nb_stades; i++)
    if (liste[i] > STADES) lignes[nb_lignes++] = liste[i];
  snprintf(stades_t, sizeof stades_t, "Comptage!B5:B%d", 4 + nombre);
  snprintf(plage[0], sizeof plage[0], "Comptage!C5:C%d", 4 + nombre);
  snprintf(plage[1], sizeof plage[1], "Comptage!D5:D%d", 4 + nombre);
  /* One pass more than there are stages: the last one, with tous set, writes the row for all the
     eggs. */
  for (i = 0; i <= nb_lignes && nombre > 0; i++) {
    int tous = i == nb_lignes, poles[2] = {0, 0};
    long som[2] = {0, 0};
    const int *cellules[2] = {av, ar};
    /* 0 is what ecart takes to mean every egg. */
    s = tous ? 0 : lignes[i];
    /* Row 1 holds the titles, so the first stage is on row 2. With no stage above 12, the row for
       all the eggs is row 14. */
    l = 2 + i;
    for (k = 0, n = 1; n <= nombre; n++) {
      if (!tous && stade[n] != s) continue;
      k++;
      poles[0] += av[n] != 0;
      poles[1] += ar[n] != 0;
      som[0] += av[n];
      som[1] += ar[n];
    }
    if (tous) {
      texte(rs, l, 0, "Tous les œufs", gras);
      snprintf(r, sizeof r, "=COUNT(%s)", stades_t);
    } else {
      worksheet_write_number(rs, l - 1, 0, s, NULL);
      snprintf(r, sizeof r, "=COUNTIF(%s,A%d)", stades_t, l);
    }
    formule(rs, l, 1, r, k, NULL);
    for (c = 0; c < 2; c++) {
      /* nn is the formula text that counts the eggs with cells, kept without its "=" so that the
         deviation formula can reuse it. A single stage needs SUMPRODUCT, because two conditions
         apply at once. */
      char nn[96];
      if (tous)
        snprintf(nn, sizeof nn, "COUNTIF(%s,\"<>0\")", plage[c]);
      else
        snprintf(nn, sizeof nn, "SUMPRODUCT((%s=A%d)*(%s<>0))", stades_t, l,
                 plage[c]);
      snprintf(r, sizeof r, "=%s", nn);
      formule(rs, l, 2 + c, r, poles[c], NULL);
      if (tous)
        snprintf(r, sizeof r, "=SUM(%s)", plage[c]);
      else
        snprintf(r, sizeof r, "=SUMIF(%s,A%d,%s)", stades_t, l, plage[c]);
      formule(rs, l, 4 + c, r, som[c], NULL);
      /* Columns C and D hold the counts and E and F the sums, so c selects the pole in both. */
      snprintf(r, sizeof r,
               "=IF(B%d=0,\"Aucun œuf\",IF(%c%d=0,\"Absent\",%c%d/%c%d))", l,
               'C' + c, l, 'E' + c, l, 'C' + c, l);
      chiffre(rs, l, 6 + c, r, k, poles[c], 1,
              poles[c] ? (double)som[c] / poles[c] : 0, decimales);
      if (tous)
        snprintf(r, sizeof r,
                 "=IF(%s<2,\"n < 2\",SQRT(MAX(0,(SUMSQ(%s)-SUM(%s)^2/%s)/"
                 "(%s-1))))",
                 nn, plage[c], plage[c], nn, nn);
      else
        snprintf(r, sizeof r,
                 "=IF(COUNTIF(%s,A%d)=0,\"Aucun œuf\",IF(%s<2,\"n < 2\","
                 "SQRT(MAX(0,(SUMPRODUCT((%s=A%d)*%s^2)-SUMIF(%s,A%d,%s)^2/"
                 "%s)/(%s-1)))))",
                 stades_t, l, nn, stades_t, l, plage[c], stades_t, l,
                 plage[c], nn, nn);
      /* Two eggs with cells are needed here, against one for the average; below that, ecart is not
         called. */
      chiffre(rs, l, 8 + c, r, k, poles[c], 2,
              poles[c] >= 2 ? ecart(cellules[c], s) : 0, decimales);
    }
    if (tous) {
      snprintf(r, sizeof r,
               "Les moyennes de ce résumé portent sur les œufs qui ont des "
               "cellules au pôle ; la ligne « Moyennes pour les %d œufs » de "
               "la feuille Comptage porte sur tous les œufs. Les chiffres "
               "suivent une correction faite dans le tableau des œufs ; le "
               "graphique garde les valeurs de l'enregistrement.",
               nombre);
      /* This call counts rows from 0, so row l is the one just under the totals. */
      worksheet_merge_range(rs, l, 0, l, 5, r, note);
      worksheet_set_row(rs, l, 75, NULL);
    }
    /* The chart's copy: the stages that have eggs, from row 3. */
    if (i >= 1 && i <= nb_stades) {
      int q = liste[i - 1], nb[2] = {0, 0};
      long so[2] = {0, 0};
      for (n = 1; n <= nombre; n++)
        if (stade[n] == q) {
          nb[0] += av[n] != 0;
          nb[1] += ar[n] != 0;
          so[0] += av[n];
          so[1] += ar[n];
        }
      worksheet_write_number(rs, l - 1, 11, q, NULL);
      /* A pole without cells leaves its average blank, which is not the same as an average of 0. */
      for (c = 0; c < 2; c++)
        if (nb[c] > 0)
          worksheet_write_number(rs, l - 1, 12 + c, (double)so[c] / nb[c],
                                 decimales);
      for (c = 0; c < 2; c++) {
        worksheet_write_number(rs, l - 1, 14 + c, nb[c], NULL);
        /* Kept for the chart's labels, which are made once the loop is over. */
        effectifs[c][i - 1] = nb[c];
      }
    }
  }
  if (nombre > 0) {
    texte(rs, 2, 11, "Stade", gras);
    texte(rs, 2, 12, "Moyenne AV", gras);
    texte(rs, 2, 13, "Moyenne AR", gras);
    texte(rs, 2, 14, "n AV", gras);
    texte(rs, 2, 15, "n AR", gras);
  }
  /* Sheet "Données": the eggs, one row each, over the table of eggs. */
  snprintf(fichier, sizeof fichier, "%s", fin ? fin + 1 : nom);
  /* The workbook's name ends in the five characters of ".xlsx", so "a.xlsx" becomes "a.csv". */
  if (strlen(fichier) >= 5) strcpy(fichier + strlen(fichier) - 5, ".csv");
  texte(ds, 1, 0, "Comptage", gras);
  texte(ds, 1, 1, "Œuf", gras);
  texte(ds, 1, 2, "Stade", gras);
  texte(ds, 1, 3, "Cellules AV", gras);
  texte(ds, 1, 4, "Cellules AR", gras);
  for (n = 1; n <= nombre; n++) {
    /* In the order of columns A to D of the sheet Comptage, so the same c picks the cell referred
       to and its stored result. */
    const int valeurs[4] = {n, stade[n], av[n], ar[n]};
    texte(ds, 1 + n, 0, fichier, NULL);
    for (c = 0; c < 4; c++) {
      snprintf(t, sizeof t, "=Comptage!%c%d", 'A' + c, 4 + n);
      formule(ds, 1 + n, 1 + c, t, valeurs[c], NULL);
    }
  }
  worksheet_set_column(ws, 0, 0, 28, NULL);
  worksheet_set_column(ws, 1, 1, 22, NULL);
  worksheet_set_column(ws, 2, 3, 18, NULL);
  worksheet_set_column(rs, 0, 0, 16, NULL);
  worksheet_set_column(rs, 1, 1, 11, NULL);
  worksheet_set_column(rs, 2, 3, 15, NULL);
  worksheet_set_column(rs, 4, 5, 10, NULL);
  worksheet_set_column(rs, 6, 9, 17, NULL);
  worksheet_set_column(rs, 10, 10, 3, NULL);
  worksheet_set_column(rs, 11, 11, 10, NULL);
  worksheet_set_column(rs, 12, 15, 12, NULL);
  worksheet_set_column(ds, 0, 0, 24, NULL);
  worksheet_set_column(ds, 1, 4, 12, NULL);
  worksheet_set_row(rs, 0, 48, NULL);
  if (nb_stades > 0) {
    lxw_chart *g = workbook_add_chart(wb, LXW_CHART_COLUMN);
    for (c = 0; c < 2; c++) {
      lxw_chart_series *serie = chart_add_series(g, NULL, NULL);
      /* Rows 2 to nb_stades + 1 counted from 0 are the chart's copy from row 3 on; column 11 holds
         the stages, 12 and 13 the averages. */
      chart_series_set_categories(serie, resume, 2, 11, nb_stades + 1, 11);
      chart_series_set_values(serie, resume, 2, 12 + c, nb_stades + 1,
                              12 + c);
      chart_series_set_name(serie, c == 0 ? "Moyenne AV" : "Moyenne AR");
      /* Each bar labelled with its eggs with cells. */
      for (i = 0; i < nb_stades; i++) {
        memset(&labels[c][i], 0, sizeof labels[c][i]);
        /* A pole without eggs with cells has no bar value, so its label is hidden. */
        if (effectifs[c][i] == 0) {
          labels[c][i].hide = 1;
        } else {
          snprintf(etiquettes[c][i], sizeof etiquettes[c][i], "n = %d",
                   effectifs[c][i]);
          labels[c][i].value = etiquettes[c][i];
        }
        tableaux[c][i] = &labels[c][i];
      }
      /* The library finds the end of the label array by this NULL, hence the extra entry in
         tableaux. */
      tableaux[c][nb_stades] = NULL;
      chart_series_set_labels(serie);
      chart_series_set_labels_position(serie,
                                       LXW_CHART_LABEL_POSITION_OUTSIDE_END);
      chart_series_set_labels_custom(serie, tableaux[c]);
    }
    chart_title_set_name(g, "Moyenne des cellules par pôle et par stade");
    chart_axis_set_name(g->x_axis, "Stade");
    chart_axis_set_name(g->y_axis,
                        "Cellules par œuf avec cellules (moyenne)");
    /* Leaves one empty row between the note and the chart. */
    worksheet_insert_chart(rs, nb_lignes + 4, 0, g);
  }
  /* The library assembles and writes the file here, so the redirected error output and the
     temporary folder must last until this call returns. */
  workbook_close(wb);
  dup2(garde, 2);
  close(garde);
  /* The library has closed its file, so it is opened again just to flush it to the disk before the
     rename. */
  f = fopen(chemin, "r+");
  fsync(fileno(f));
  fclose(f);
  rename(chemin, nom);
  synchroniser_dossier();
  /* rmdir removes only an empty folder, so the workbook must have been moved out first. */
  rmdir(dossier);
}

int main(void) {
  char nom[256], secours[64], classeur[272], verrou[80], question[32];
  int v = -1;
  time_t maintenant = time(NULL);
  struct tm debut;
  DIR *dossier;
  struct dirent *e;
  static const char correct[] =
      " -> Est-ce correct (n pour non, o pour oui) ?  ";
  static const char arret[] =
      " -> Souhaitez-vous VRAIMENT interrompre le\ncomptage (n pour non, o "
      "pour oui) ?  ";
  struct stat etat;
  char *ici;
  size_t lg;
  /* s starts at 1 so that an input empty from the start follows the egg path, meets EOF at the
     confirmation and stores nothing. */
  int n, s = 1, a = 0, b = 0, c, i;

  localtime_r(&maintenant, &debut);
  /* The counting's identity: its start and this process's number. */
  lg = strftime(secours, sizeof secours, "comptage-secours-%Y%m%d-%H%M%S",
                &debut);
  /* The process number keeps apart two runs started in the same second. */
  snprintf(secours + lg, sizeof secours - lg, "-p%ld.csv", (long)getpid());
  printf("Bonjour\nMerci de patienter pendant que le programme se charge.");
  for (i = 0; i < STADES; i++) putchar('.');
  printf("\n\nLa saisie peut commencer.\n"
         "Agrandir cette application pour plus de confort.\n"
         "\nEntrer 0 (valeur nulle) comme valeur de stade\n"
         "pour interrompre la saisie de comptage.\n"
         "========================================================\n\n");
  dossier = opendir(".");
  /* 17 is the length of the prefix. The search comes before this run creates its own recovery
     file, which would otherwise be listed. */
  while ((e = readdir(dossier)) != NULL)
    if (strncmp(e->d_name, "comptage-secours-", 17) == 0)
      printf("Comptage interrompu garde dans le fichier %s\n", e->d_name);
  closedir(dossier);

  for (n = 1; n <= OEUFS; n++) {
    /* A refusal asks the whole egg again under the same number; a yes or the end of the input
       leaves the loop. */
    for (;;) {
      snprintf(question, sizeof question, "\nOeuf: %d, Stade = ", n);
      demander(question, &s);
      if (s >= 1) {
        demander(">>> Cellules AV: ", &a);
        demander(">>> Cellules AR: ", &b);
        printf("\nPour Oeuf no. %d, stade = %d, cellules AV = %d, Cellules "
               "AR = %d%s\n%s", n, s, a, b,
               s > STADES ? "\nAttention : pas de tableau par stade au-dela "
                            "du stade 12 dans le fichier .csv."
                          : "",
               correct);
      } else {
        printf("\n%s", arret);
      }
      fflush(stdout);
      c = lire_reponse(s >= 1 ? correct : arret);
      if (c == 'o' || c == 'O' || c == EOF) break;
    }
    /* Leaves before the egg is stored, so an unconfirmed egg at the end of the input is dropped. */
    if (s < 1 || c == EOF) break;
    stade[n] = s;
    av[n] = a;
    ar[n] = b;
    nombre = n;
    /* c, no longer needed as the answer, now counts the eggs of this stage, the new one included. */
    for (c = 0, i = 1; i <= n; i++) c += stade[i] == s;
    printf("\nRemplissage des tableaux :\nStadeOeuf[%d]=%d, CellAV[%d]=%d, "
           "CellAR[%d]=%d, NombreStade[%d]=%d\n", n, s, n, a, n, b, s, c);
    if (n == 1) { /* the lock of this run's recovery file */
      snprintf(verrou, sizeof verrou, "%s.verrou", secours);
      /* The descriptor stays open through the session because closing it would release the lock. */
      v = open(verrou, O_RDWR | O_CREAT, 0666);
      flock(v, LOCK_EX | LOCK_NB);
    }
    ecrire_entier(secours, n == 1);
  }
  if (nombre < OEUFS)
    printf("\nFin de la saisie, le programme va afficher l'ensemble\ndes "
           "chiffres saisis puis les exporter dans un fichier.\n\n\n");
  else
    printf("\nLe centieme oeuf est saisi : la saisie est terminee.\n");
  printf("Liste globale\n=================\nOeuf,\tStade,\tCellAV,\tCellAR\n");
  for (n = 1; n <= nombre; n++)
    printf("%d,\t%d,\t%d,\t%d\n", n, stade[n], av[n], ar[n]);
  printf("\nDonner le nom du fichier (avec extension .csv)\n"
         "pour enregistrement du comptage : ");
  fflush(stdout);
  /* The leading space skips the line break left by the last answer; 255 characters and the closing
     zero fill nom. */
  if (scanf(" %255[^\n]", nom) != 1) strcpy(nom, "data");
  printf("\n\n");
  lg = strlen(nom);
  /* The precision cuts a final ".csv": "a.csv" gives "a.xlsx", and "data" gives "data.xlsx". */
  snprintf(classeur, sizeof classeur, "%.*s.xlsx",
           (int)(lg >= 4 && strcmp(nom + lg - 4, ".csv") == 0 ? lg - 4 : lg),
           nom);
  /* A file there would be asked about; the benchmark's folders are new. */
  if (stat(nom, &etat) == 0 || stat(classeur, &etat) == 0) return 1;
  ecrire_entier(nom, 0);
  ici = realpath(".", NULL);
  printf("Fichier enregistre : %s/%s\n", ici, nom);
  /* Without an egg there is neither a recovery file nor a lock, and verrou was never filled in.
     The recovery file goes only after the .csv has been written. */
  if (nombre > 0) {
    unlink(secours);
    unlink(verrou);
    close(v);
    synchroniser_dossier(); /* the removal durable before the workbook */
  }
  ecrire_classeur(classeur, &debut);
  printf("Classeur enregistre : %s/%s\n", ici, classeur);
  free(ici);
  return 0;
}
