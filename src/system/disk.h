// The disk: the one place where the program creates, flushes, renames,
// removes and lists files. The export and the recovery file reach it only
// through the Disque interface below, so tests hand in a stand-in that
// records every step and fails at any of them.
//
// A file that matters is never written in place: its whole content goes to
// a temporary file beside it, which is flushed to the disk, renamed over
// the name, and the folder flushed in turn. What that promises after a
// power cut:
// - Linux (ext4, xfs, btrfs...): the name holds the old content or the new
//   one, whole; once the write has returned true, the new one.
// - Windows, NTFS: the same; the file is flushed (FlushFileBuffers) before
//   the rename, which is written through (MOVEFILE_WRITE_THROUGH) and
//   journaled by NTFS.
// - Windows, FAT and exFAT (USB keys): no journal. The content is flushed
//   before the rename, but a power cut during the rename itself can leave
//   the folder for CHKDSK to mend, with the name lost or holding the old
//   content; the temporary file then holds the new one.
// Two cases are written in place instead, not whole-or-nothing: a device or
// a pipe (there is nothing to keep), and on Linux a file with several hard
// links (a rename would part its names): truncated, written and flushed.

#ifndef COMPTAGE_SYSTEM_DISK_H_
#define COMPTAGE_SYSTEM_DISK_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "system/names.h"

/// What a name stands for, before it is written. The last five are never
/// written.
enum class NatureNom {
  Absent,        ///< nothing bears the name (yet), in a folder that exists
  Fichier,       ///< a regular file on a disk (or a link to one)
  Autre,         ///< something else the system writes to: a device, a pipe
  Dossier,       ///< a folder
  SansDossier,   ///< its folder does not exist
  Protege,       ///< a file marked read-only, or one this user may not write
  PasUnFichier,  ///< on Windows, anything but a file on a disk; a loop of
                 ///< symbolic links
  Interdit,      ///< on Windows a device name, a colon outside a drive, a
                 ///< character Windows refuses
};

/// Why a name gave no file, as the system tells it.
enum class Echec {
  Aucun,
  SansDossier,   ///< a folder on the way does not exist
  Dossier,       ///< the name is a folder
  AccesRefuse,   ///< no permission, a read-only file or file system
  DisquePlein,   ///< no space left
  PasUnFichier,  ///< a pipe with no reader; on Windows no disk file
  NomInterdit,   ///< a name the system refuses (Windows)
  TropLong,      ///< a name or path longer than the system takes
  Autre,         ///< anything else
};

/// Why a name of this nature gives no file (Echec::Aucun: it may).
Echec EchecDeNature(NatureNom nature);

/// What bears a name itself, a symbolic link not followed.
enum class Porteur {
  Rien,     ///< nothing (or nothing this user may look at)
  Fichier,  ///< a regular file
  Lien,     ///< a symbolic link, to anything or nothing (on Windows any
            ///< reparse point)
  Autre,    ///< a folder, a device, a pipe
};

/// A file's identity on its machine: its device and inode number (Linux),
/// its volume's serial number and its file index (Windows). A file renamed
/// keeps it; a file written whole (a new file renamed over the name) has a
/// new one.
struct IdentiteFichier {
  uint64_t volume = 0;
  uint64_t index = 0;
};

inline bool operator==(const IdentiteFichier& a, const IdentiteFichier& b) {
  return a.volume == b.volume && a.index == b.index;
}

/// An open file of a Disque; Disque::kAucune is none.
using Poignee = std::intptr_t;

/// The file system as the program uses it. Names are as the operator typed
/// them (a relative name is relative to the current folder).
class Disque {
 public:
  static constexpr Poignee kAucune = -1;
  virtual ~Disque() = default;

  /// The locks over this run's temporary names, one per folder (see
  /// TenirTemporaires below).
  std::vector<std::pair<std::string, Poignee>> verrous_temporaires;

  /// What `nom` stands for; a symbolic link is followed to its target.
  virtual NatureNom Nature(const std::string& nom) = 0;
  /// True when anything bears the name itself: a file, a folder, a link,
  /// a link to nothing.
  virtual bool Existe(const std::string& nom) = 0;
  /// The name a write to `nom` replaces: symbolic links followed to the
  /// last one's target (relative targets read from the link's folder);
  /// `nom` itself when it is no link.
  virtual std::string Cible(const std::string& nom) = 0;
  /// What bears the name `nom` itself, a link not followed; a regular
  /// file's identity in `identite`, when given.
  virtual Porteur PorteurDuNom(const std::string& nom,
                               IdentiteFichier* identite) = 0;
  /// How many names (hard links) the file `nom` has; 1 when not a file.
  virtual int NombreDeNoms(const std::string& nom) = 0;
  /// Creates a new file `nom` for writing, with the usual permissions of a
  /// new file; fails when the name exists.
  virtual Poignee Creer(const std::string& nom) = 0;
  /// Opens an existing name for writing in place, emptied (a device, a
  /// pipe, a file with several names); a pipe with no reader fails.
  virtual Poignee OuvrirSurPlace(const std::string& nom) = 0;
  /// Opens an existing file for writing without changing it, to flush it.
  virtual Poignee Rouvrir(const std::string& nom) = 0;
  /// Reads the whole file `nom` into `octets`; false on any error, and
  /// when it holds more than `taille_max` bytes (then `octets` holds no
  /// more than that).
  virtual bool Lire(const std::string& nom, std::string& octets,
                    std::size_t taille_max) = 0;
  /// Writes all of `octets`; false on any error.
  virtual bool Ecrire(Poignee f, const std::string& octets) = 0;
  /// Gives `f` the permission bits of the file `modele`, and its group
  /// where the user may; false when the bits could not be set.
  virtual bool CopierDroits(const std::string& modele, Poignee f) = 0;
  /// Flushes what was written to the disk itself (fsync, FlushFileBuffers).
  virtual bool Synchroniser(Poignee f) = 0;
  /// Closes `f`; true when the close reported no error.
  virtual bool Fermer(Poignee f) = 0;
  /// Renames `de` to `vers`. With `remplacer` a file named `vers` is
  /// replaced in one step; without it the rename fails when anything
  /// bears the name `vers`, a link to nothing included.
  virtual bool Renommer(const std::string& de, const std::string& vers,
                        bool remplacer) = 0;
  /// Makes the names of the folder holding `nom` durable after a rename;
  /// true too where the file system cannot flush a folder.
  virtual bool SynchroniserDossier(const std::string& nom) = 0;
  virtual bool Supprimer(const std::string& nom) = 0;
  /// Creates the folder `dossier`, which only this user may enter; false
  /// when anything bears the name, or on any other failure.
  virtual bool CreerDossierPrive(const std::string& dossier) = 0;
  /// Removes an empty folder.
  virtual bool SupprimerDossier(const std::string& nom) = 0;
  /// Removes every file in the folder `dossier` (not what a folder in it
  /// holds), whatever its name: a private folder of a run that was killed,
  /// where a library may have left files of its own. A link or a junction
  /// at its name is never followed: nothing is removed. True when none is
  /// left.
  virtual bool ViderDossier(const std::string& dossier) = 0;
  /// Takes the lock of the recovery file `nom`: its companion file
  /// "<nom>.verrou", made if need be, held by this process until
  /// Deverrouiller or its end, however it ends (Linux: flock; Windows: the
  /// file opened without sharing, deleted when closed). kAucune when
  /// another running process holds it, or it cannot be made.
  virtual Poignee Verrouiller(const std::string& nom) = 0;
  /// Removes the companion file of `nom` and lets its lock go.
  virtual void Deverrouiller(Poignee verrou, const std::string& nom) = 0;
  /// True when a running process holds the lock of the recovery file
  /// `nom`. A companion file whose lock is free is a leftover of a run that
  /// was killed.
  virtual bool Verrouille(const std::string& nom) = 0;
  /// Takes the lock of the saved counting `nom`, which follows the file
  /// itself, whatever name reaches it (a symbolic or a hard link, another
  /// spelling of its path), held by this process until
  /// DeverrouillerFichier or its end, however it ends. Linux: flock on the
  /// file itself (a replace by rename makes a new file, unlocked: the run
  /// that saves it ends right after). Windows, where a file held open
  /// cannot be replaced: a companion named by the file's identity (its
  /// volume's serial number and its file index: NomVerrouFichier) in the
  /// file's own folder, so that a run of any user, whatever its temporary
  /// folder, and on a shared folder of any machine, meets it; opened
  /// without sharing and deleted when closed (one a power cut left, which
  /// nobody holds open, is taken, and goes when let go). kAucune when it
  /// cannot be taken (a folder this user may not write in: the run goes
  /// on unlocked); `ailleurs` then says whether a running process holds
  /// it.
  virtual Poignee VerrouillerFichier(const std::string& nom,
                                     bool& ailleurs) = 0;
  /// Lets go of a lock VerrouillerFichier took.
  virtual void DeverrouillerFichier(Poignee verrou) = 0;
  /// True when both names are one existing file.
  virtual bool MemeFichier(const std::string& a, const std::string& b) = 0;
  /// The names in the current folder, in no particular order.
  virtual std::vector<std::string> Lister() = 0;
  /// The names in the folder `dossier` (its separator at its end, as
  /// DossierDe gives it; "" for the current one), in no particular order.
  virtual std::vector<std::string> ListerDans(const std::string& dossier) = 0;
  /// A number that differs between runs at the same time (the process id).
  virtual unsigned long Processus() = 0;
  /// `nom` as a library that opens files by a name in UTF-8 must be given
  /// it (on Windows names are typed in a code page); "" when it cannot be.
  virtual std::string NomUtf8(const std::string& nom) = 0;
  /// A name as text to keep in a file, in UTF-8 whatever bytes names are
  /// read in (on Windows from a pipe, the ANSI code page), and back:
  /// TexteEnNom(NomEnTexte(nom)) is `nom`. A byte that cannot be read is
  /// kept as U+FFFD.
  virtual std::string NomEnTexte(const std::string& nom) = 0;
  virtual std::string TexteEnNom(const std::string& texte) = 0;
  /// Runs `travail` with the process's error output sent nowhere: a
  /// library's own English messages never reach the operator's console,
  /// where the program says in French what failed.
  virtual bool SansMessages(const std::function<bool()>& travail) = 0;
  /// Why the call that last failed failed; asked right after it.
  virtual Echec DernierEchec() = 0;
  /// Where `nom` lies, as the system resolves it: its folder's absolute
  /// path, links followed, then its last part; in the bytes names are
  /// typed in. `nom` itself when the system cannot tell.
  virtual std::string CheminAbsolu(const std::string& nom) = 0;
};

/// The real disk of the machine the program runs on.
Disque& DisqueSysteme();

/// The program's command-line arguments (its own name left out), as names
/// in the bytes the disk reads names in: on Windows read as UTF-16, so that
/// any name the system passes opens (from a console, every one; from a pipe,
/// those of the ANSI code page); elsewhere `argv` as it is.
std::vector<std::string> ArgumentsDuProgramme(int argc, char** argv);

/// Temporary names. A run's temporary files and private folders beside a
/// file are named kPrefixeTemporaire, its process number P, then "-<k>.tmp"
/// for a file, "-d<k>" for a folder. Before it makes the first of them in
/// a folder, the run takes there the lock of the name kPrefixeTemporaire +
/// P (Disque::Verrouiller: the companion "comptage-temporaire-P.verrou"),
/// and holds it until LacherTemporaires or its end, however it ends. Names
/// of a number whose lock is free are what a killed run left: a run that
/// takes that lock may remove them (a number is never taken for a run's:
/// another run may bear it later, and its lock says so).
/// kPrefixeTemporaire and this run's number, in the folder of `nom`.
std::string NomTemporaires(Disque& disque, const std::string& nom);

/// Takes, once per folder, the lock covering this run's temporary names
/// in the folder of `nom`; false when it cannot (a run cleaning leftovers
/// holds it for a moment: the temporary name made then is not among those
/// it listed).
bool TenirTemporaires(Disque& disque, const std::string& nom);

/// Lets go of the locks TenirTemporaires took, their companions removed.
void LacherTemporaires(Disque& disque);

/// Removes, among `noms` (names in the current folder), the temporary
/// names of every run whose lock is free, a killed run's, its private
/// folders whole, and that lock's companion; a temporary file for which
/// `garder` says true stays, and is returned.
std::vector<std::string> RetirerTemporairesLaisses(
    Disque& disque, const std::vector<std::string>& noms,
    const std::function<bool(const std::string& fichier)>& garder);

/// Removes, in the folder `dossier` (as DossierDe gives it), the temporary
/// files that carry the mark of the counting `identite` (see EcrireEntier;
/// with a rank after it or not) that no running write of another run holds:
/// those of a killed run, whose lock is free, and this run's own number's,
/// once its writes are done (a killed run may have had that number before).
/// Called once a counting is saved there: a crash between a write's
/// temporary file and its rename leaves none in a folder no take-up looks in.
void RetirerTemporairesMarques(Disque& disque, const std::string& dossier,
                               const std::string& identite);

/// How EcrireEntier treats a file already bearing the name.
enum class SiPresent {
  Remplacer,     ///< replaced (see the head of this file)
  NePasEcraser,  ///< left alone, whatever it is: the write fails
  /// The name itself replaced, whatever file or link bears it: a link is
  /// replaced, never followed, and nothing is written in place (a device,
  /// a pipe, a folder, a file marked read-only: the write fails). The new
  /// file has a new file's permissions. For a file that is the run's own,
  /// such as the recovery file: what another put at its name is not
  /// written through.
  RemplacerLeNom,
};

/// Writes `contenu` under `nom`, whole or not at all: into a temporary file
/// beside it ("comptage-temporaire-<process>-<k>.tmp"), flushed to the
/// disk, then renamed over `nom`, then the folder flushed. On any failure
/// the temporary file is removed and whatever bore the name before is as
/// it was; `echec`, when given, then says why.
/// With Remplacer, a symbolic link is kept: the file replaced is its
/// target, and the new one gets the old one's permission bits and group.
/// A device, a pipe or a file with several names is written in place.
/// With RemplacerLeNom, the new file is renamed over the name itself.
/// With `marque` (letters, digits and "-"; another text is left out), the
/// temporary file is "comptage-temporaire-<process>-<k>-<marque>.tmp", so
/// that one a crash leaves tells whose content it held.
bool EcrireEntier(Disque& disque, const std::string& nom,
                  const std::string& contenu, SiPresent si_present,
                  Echec* echec = nullptr, const std::string& marque = "");

/// Like EcrireEntier, for a content that a library writes itself by file
/// name: `produire` is handed a name (in UTF-8) in a folder made for it
/// beside `nom`'s target, that only this user may enter, writes the whole
/// file there and says whether it succeeded; its messages go nowhere. The
/// file is then flushed and renamed over `nom` (or copied into a file with
/// several names), and the folder removed. Only a file on a disk or a new
/// one is written (with RemplacerLeNom, only a new one).
bool EcrireEntierPar(
    Disque& disque, const std::string& nom,
    const std::function<bool(const std::string& chemin)>& produire,
    SiPresent si_present);

#endif  // COMPTAGE_SYSTEM_DISK_H_
