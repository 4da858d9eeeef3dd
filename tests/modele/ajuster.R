# R's figures for the stage-adjusted model of one data set, the definition
# the program's fit is tested against:
#   Rscript ajuster.R DATA.csv COUNTINGS OUT.txt
# DATA.csv: columns Comptage (0 the reference), Stade, Cellules. OUT.txt:
# "theta T poisson 0|1 converge 0|1" then, per counting 1 to COUNTINGS - 1, "k ratio low
# high p" (NA where R's coefficient is NA), or "erreur MESSAGE" alone when
# glm.nb stops. With one stage fitted the stage drops out of the formula
# (R refuses a factor of one level); where glm.nb stops as theta runs to
# infinity, the figures are the Poisson model's, as above 1e6.
args <- commandArgs(trailingOnly = TRUE)
d <- read.csv(args[1])
k <- as.integer(args[2])
d$Comptage <- factor(d$Comptage, levels = 0:(k - 1))
cellules <- tapply(d$Cellules, d$Stade, sum)
d_stages <- d[d$Stade %in% as.numeric(names(cellules)[cellules > 0]), ]
sortie <- file(args[3], "w")
# With one stage fitted, R refuses a factor of one level: the stage drops
# out of the model.
modele <- if (length(unique(d_stages$Stade)) > 1) {
  Cellules ~ factor(Stade) + Comptage
} else {
  Cellules ~ Comptage
}
avis <- character(0)
fit <- tryCatch(
  withCallingHandlers(
    MASS::glm.nb(modele, data = d_stages,
                 control = glm.control(epsilon = 1e-12, maxit = 100)),
    warning = function(w) {
      avis <<- c(avis, conditionMessage(w))
      invokeRestart("muffleWarning")
    }),
  error = function(e) e)
if (inherits(fit, "error")) {
  # glm.nb stops where theta runs to infinity and its steps break down
  # (eggs less varied than a Poisson law's): theta.ml at the Poisson fit
  # says so. Eggs all alike stop it too.
  th <- NaN
  if (length(unique(d_stages$Cellules)) > 1) {
    fit_p <- glm(modele, family = poisson, data = d_stages,
                 control = glm.control(epsilon = 1e-12, maxit = 100))
    th <- tryCatch(suppressWarnings(MASS::theta.ml(
      d_stages$Cellules, fitted(fit_p), limit = 100)),
      error = function(e) Inf)
  }
  if (!isTRUE(th > 1e6)) {
    writeLines(paste("erreur", gsub("\n", " ", conditionMessage(fit))),
               sortie)
    close(sortie)
    quit(save = "no")
  }
  fit <- list(theta = Inf)
}
theta <- fit$theta
en_poisson <- !is.finite(theta) || theta > 1e6
if (en_poisson)
  fit <- glm(modele, family = poisson, data = d_stages,
             control = glm.control(epsilon = 1e-12, maxit = 100))
# Whether R's loops converged: where they did not, its figures are not the
# model's.
converge <- if (en_poisson) {
  fit$converged
} else {
  !any(grepl("did not converge|alternation limit", avis))
}
writeLines(sprintf("theta %.17g poisson %d converge %d", theta,
                   as.integer(en_poisson), as.integer(converge)), sortie)
b <- coef(fit)
ic <- exp(confint.default(fit))
p <- summary(fit)$coefficients[, 4]
for (j in 1:(k - 1)) {
  nom <- paste0("Comptage", j)
  if (is.na(b[nom])) {
    writeLines(sprintf("%d NA NA NA NA", j), sortie)
  } else {
    writeLines(sprintf("%d %.17g %.17g %.17g %.17g", j, exp(b[[nom]]),
                       ic[nom, 1], ic[nom, 2], p[[nom]]), sortie)
  }
}
close(sortie)
