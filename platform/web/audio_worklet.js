// The page's sound on the audio thread: plays the frames the program posts, in
// the order posted, so that a busy main thread does not reach the speaker while
// the queue lasts (the program keeps a few hundred milliseconds queued).
//
// In:  { start: index of the first frame since the show's sound began,
//        samples: Int16Array, interleaved left/right }
// Out, every few render quanta and whenever the queue runs dry:
//      { played: frames output from the queue so far,
//        frame: the context's frame count at the end of the last quantum,
//        queued: frames still queued then,
//        gaps: frames of silence output for want of frames once the sound began,
//        jumps: chunks whose start did not follow the chunk before,
//        energy: sum of squares of every sample output (scaled to -1..1) }
class RingPlayer extends AudioWorkletProcessor {
  constructor() {
    super();
    this.chunks = [];      // posted, not yet played in full
    this.offset = 0;       // frames of chunks[0] already played
    this.queued = 0;
    this.played = 0;
    this.next = 0;         // the start the next chunk should have
    this.gaps = 0;
    this.jumps = 0;
    this.energy = 0;
    this.quanta = 0;
    this.port.onmessage = (event) => {
      const chunk = event.data;
      if (chunk.start !== this.next) this.jumps++;
      this.next = chunk.start + chunk.samples.length / 2;
      this.chunks.push(chunk.samples);
      this.queued += chunk.samples.length / 2;
    };
  }

  process(inputs, outputs) {
    const left = outputs[0][0];
    const right = outputs[0].length > 1 ? outputs[0][1] : left;
    let dry = false;
    for (let i = 0; i < left.length; ++i) {
      if (this.chunks.length === 0) {
        left[i] = right[i] = 0;
        if (this.played > 0) {
          this.gaps++;
          dry = true;
        }
        continue;
      }
      const chunk = this.chunks[0];
      const l = chunk[2 * this.offset] / 32768, r = chunk[2 * this.offset + 1] / 32768;
      left[i] = l;
      right[i] = r;
      this.energy += l * l + r * r;
      this.played++;
      this.queued--;
      if (2 * ++this.offset >= chunk.length) {
        this.chunks.shift();
        this.offset = 0;
      }
    }
    if (++this.quanta % 4 === 0 || dry)
      this.port.postMessage({ played: this.played, frame: currentFrame + left.length, queued: this.queued,
                              gaps: this.gaps, jumps: this.jumps, energy: this.energy });
    return true;
  }
}

registerProcessor("xmasdemo-ring-player", RingPlayer);
