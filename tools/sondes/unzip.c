/* Probe of minizip's unzip as built for Windows, beside the libxlsxwriter
   whose I/O layer it calls: a workbook libxlsxwriter wrote is opened and
   its part xl/workbook.xml inflated, its CRC checked. */
#include <stdio.h>
#include <string.h>
#include <minizip/unzip.h>
#include <xlsxwriter.h>

int main(void) {
  char partie[4096];
  int n;
  unzFile zip;
  lxw_workbook *classeur = workbook_new("sonde.xlsx");
  if (classeur == NULL) return 1;
  workbook_add_worksheet(classeur, "Comptage");
  if (workbook_close(classeur) != LXW_NO_ERROR) return 1;
  zip = unzOpen64("sonde.xlsx");
  if (zip == NULL || unzLocateFile(zip, "xl/workbook.xml", 1) != UNZ_OK ||
      unzOpenCurrentFile(zip) != UNZ_OK) {
    printf("the workbook does not open\n");
    return 1;
  }
  n = unzReadCurrentFile(zip, partie, sizeof partie - 1);
  if (n <= 0 || unzReadCurrentFile(zip, partie + n, 1) != 0 ||
      unzCloseCurrentFile(zip) != UNZ_OK) {
    printf("the part does not inflate\n");
    return 1;
  }
  partie[n] = '\0';
  unzClose(zip);
  if (strstr(partie, "name=\"Comptage\"") == NULL) {
    printf("the part read is not the workbook's\n");
    return 1;
  }
  printf("unzip: a workbook's part read\n");
  return 0;
}
