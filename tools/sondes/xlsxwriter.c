/* Probe of libxlsxwriter as built for Windows: a workbook with a number
   and a formula with its value, under a name that is not ASCII (the
   library opens files by their UTF-16 name), is written and is a ZIP. */
#include <stdio.h>
#include <string.h>
#include <xlsxwriter.h>

int main(void) {
  static const char nom[] = "sonde-\xc3\xa9t\xc3\xa9.xlsx";
  lxw_workbook *classeur = workbook_new(nom);
  lxw_worksheet *feuille;
  lxw_error e;
  char debut[2] = {0};
  FILE *f;
  if (classeur == NULL) return 1;
  feuille = workbook_add_worksheet(classeur, "Comptage");
  worksheet_write_number(feuille, 0, 0, 5, NULL);
  worksheet_write_formula_num(feuille, 1, 0, "=A1*2", NULL, 10);
  e = workbook_close(classeur);
  if (e != LXW_NO_ERROR) {
    printf("%s\n", lxw_strerror(e));
    return 1;
  }
  f = lxw_fopen(nom, "rb");
  if (f == NULL || fread(debut, 1, 2, f) != 2 || memcmp(debut, "PK", 2)) {
    printf("no workbook written\n");
    return 1;
  }
  fclose(f);
  printf("libxlsxwriter %s: a workbook written\n", LXW_VERSION);
  return 0;
}
