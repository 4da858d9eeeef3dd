/* Probe of expat as built for Windows: built as Debian builds it (DTDs,
   namespaces, general entities: an internal entity is expanded), and a
   namespace-aware parser reads a document by its local names. */
#include <expat.h>
#include <stdio.h>
#include <string.h>

static int elements;
static char texte[16];

static void XMLCALL Debut(void *donnees, const XML_Char *nom,
                          const XML_Char **attributs) {
  (void)donnees;
  (void)attributs;
  if (strcmp(nom, "u a") == 0 || strcmp(nom, "u b") == 0) ++elements;
}

static void XMLCALL Texte(void *donnees, const XML_Char *s, int n) {
  (void)donnees;
  if ((size_t)n < sizeof texte - strlen(texte)) strncat(texte, s, (size_t)n);
}

int main(void) {
  static const char document[] =
      "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e \"ok\">]>"
      "<a xmlns=\"u\"><b>&e;</b></a>";
  const XML_Feature *f;
  int dtd = 0, ns = 0;
  XML_Parser p;
  for (f = XML_GetFeatureList(); f->feature != XML_FEATURE_END; ++f) {
    if (f->feature == XML_FEATURE_DTD) dtd = 1;
    if (f->feature == XML_FEATURE_NS) ns = 1;
  }
  if (!dtd || !ns) {
    printf("built without %s\n", dtd ? "namespaces" : "DTDs");
    return 1;
  }
  p = XML_ParserCreateNS(NULL, ' ');
  if (p == NULL) return 1;
  XML_SetElementHandler(p, Debut, NULL);
  XML_SetCharacterDataHandler(p, Texte);
  if (XML_Parse(p, document, (int)strlen(document), 1) != XML_STATUS_OK) {
    printf("%s\n", XML_ErrorString(XML_GetErrorCode(p)));
    return 1;
  }
  XML_ParserFree(p);
  if (elements != 2 || strcmp(texte, "ok") != 0) {
    printf("read %d elements and \"%s\"\n", elements, texte);
    return 1;
  }
  printf("%s: DTDs, namespaces, entities\n", XML_ExpatVersion());
  return 0;
}
