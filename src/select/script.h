// The scripts of a run's media as files: each is written under a name of its own
// (VeltrixCopy.cmd.partial) and takes its name (kScriptName, MediumFileName) only once it is
// closed whole; whatever ends the run, no VeltrixCopy.cmd is part of a script. A medium's shell
// script and ISO path list, written whole beforehand, take theirs with it, and the run's media are
// published all together or not at all.
#pragma once

namespace veltrix {

// Removes the scripts and records of an earlier run (VeltrixCopy.cmd, VeltrixMedium2.txt, ...) and
// the size reports of its further media (sizefile2.txt, ...), before this run's files are created:
// a run that ends early, or makes fewer media, must not leave them beside its own logs, where they
// would be taken for this run's. Raises EInOutError when one is there and cannot be removed
// (another program holds it open).
void RemoveEarlierScript();
// The selection's refusal leaves the first medium's script and copy commands, both empty.
void LeaveEmptyScript();
// Closes every medium's script and gives each its name, with its other formats, unless the user
// has asked the run to stop meanwhile (EControlC). When one cannot take its name, none of the
// run's is left (those already published are removed) and EInOutError is raised.
void PublishScripts();
// The scripts the run did not get to publish, after a failure: when every medium's were written
// whole, all are published, unless the user stopped the run; otherwise, or when publishing fails,
// all are removed.
void SettleScripts(bool interrupted);

// The end of the clean-up section: the media's scripts stand written (WriteMediaScripts); the
// run's lists are released.
void AssembleScript();

}  // namespace veltrix
