# R's figures for a comparison's block of stage-adjusted effects, the
# definition the program's sheet is tested against:
#   Rscript effets.R DATA.csv OUT.txt
# DATA.csv: columns Comptage (the countings' names, the reference first, in
# their order), Stade, Cellules_AV, Cellules_AR, one egg a row. OUT.txt, per
# counting but the reference and per pole (AV then AR), one line: the
# Mantel-Haenszel estimate, its interval's bounds and p, then the negative
# binomial's rate ratio, its interval's bounds and p (NA where there is
# none); then a line of the 4 (K - 1) Holm-adjusted p values in the same
# order. R's mantelhaen.test estimates the reference's odds over the
# counting's: the program shows its inverse.
args <- commandArgs(trailingOnly = TRUE)
d <- read.csv(args[1], stringsAsFactors = FALSE)
d$Comptage <- factor(d$Comptage, levels = unique(d$Comptage))
niveaux <- levels(d$Comptage)
sortie <- file(args[2], "w")
p_values <- c()
for (c in niveaux[-1]) {
  for (pole in c("Cellules_AV", "Cellules_AR")) {
    x <- d[d$Comptage %in% c(niveaux[1], c), ]
    communs <- intersect(x$Stade[x$Comptage == niveaux[1]],
                         x$Stade[x$Comptage == c])
    x <- x[x$Stade %in% communs, ]
    mh <- c(NA, NA, NA, NA)
    if (length(communs) > 0) {
      t <- table(factor(x$Comptage, levels = c(niveaux[1], c)),
                 factor(x[[pole]] > 0, levels = c(TRUE, FALSE)),
                 factor(x$Stade))
      m <- tryCatch(mantelhaen.test(t), error = function(e) NULL)
      if (!is.null(m)) mh <- c(m$estimate, m$conf.int, m$p.value)
    }
    cellules <- tapply(d[[pole]], d$Stade, sum)
    d_stages <- d[d$Stade %in% as.numeric(names(cellules)[cellules > 0]), ]
    d_stages$Cellules <- d_stages[[pole]]
    fit <- MASS::glm.nb(Cellules ~ factor(Stade) + Comptage, data = d_stages,
                        control = glm.control(epsilon = 1e-12, maxit = 100))
    nom <- paste0("Comptage", c)
    nb <- c(exp(coef(fit)[nom]), exp(confint.default(fit)[nom, ]),
            summary(fit)$coefficients[nom, 4])
    cat(sprintf("%.17g", c(mh, nb)), file = sortie)
    cat("\n", file = sortie)
    p_values <- c(p_values, ifelse(is.na(mh[4]), 1, mh[4]), nb[4])
  }
}
cat(sprintf("%.17g", p.adjust(p_values, "holm")), file = sortie)
cat("\n", file = sortie)
close(sortie)
