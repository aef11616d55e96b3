// The program's processes among a stage's: which one a pid is (the host, or its WebKit web or network
// process), and its CPU ticks so far.
import fs from 'node:fs';

/** 'host', 'web', 'network' or null (another process, or one that is gone). */
export function processKind(pid, program) {
  try {
    const exe = fs.readlinkSync(`/proc/${pid}/exe`);
    if (/WebKitWebProcess/.test(exe)) return 'web';
    if (/WebKitNetworkProcess/.test(exe)) return 'network';
    if (exe === program) return 'host';
  } catch { /* gone */ }
  return null;
}

// The fields of /proc/PID/stat after the command name (which may hold spaces), from the state on.
const statFields = (pid) => fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');

/** User and system clock ticks (1/100 s) the process has used. */
export function cpuTicks(pid) {
  const fields = statFields(pid);
  return Number(fields[11]) + Number(fields[12]);
}

/** When the process started, in clock ticks (1/100 s) since boot. */
export function startTicks(pid) {
  return Number(statFields(pid)[19]);
}
