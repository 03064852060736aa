; srtdiv_whole.smt2: the steps of the whole divider's proof that the SAT
; solver does not take (srtdiv_whole.vh states the rest), over unbounded
; integers, for z3: each is asserted false after a push, so every
; check-sat must answer unsat. docs/proofs.md gives the argument.

; 1. P = q |b| 2^s after every clock: both are 0 at the start; an
;    iteration with digit qi makes P' = r P + qi D and q' = r q + qi
;    (D = |b| 2^s), and a negative residual at the finish P - D and q - 1.
(push)
(declare-const P Int) (declare-const q Int) (declare-const D Int)
(declare-const r Int) (declare-const qi Int)
(assert (= P (* q D)))
(assert (not (and (= (+ (* r P) (* qi D)) (* (+ (* r q) qi) D))
                  (= (- P D) (* (- q 1) D)))))
(check-sat)
(pop)

; 2. The register f_q follows q' = r q + qi mod 2^XLEN: a value congruent
;    to q (x = y + k N, N = 2^XLEN) stays so, the correction's q - 1 too.
(push)
(declare-const x Int) (declare-const y Int) (declare-const N Int) (declare-const k Int)
(declare-const r Int) (declare-const qi Int)
(assert (= x (+ y (* k N))))
(assert (not (and (= (+ (* r x) qi) (+ (+ (* r y) qi) (* (* r k) N)))
                  (= (- x 1) (+ (- y 1) (* k N))))))
(check-sat)
(pop)

; 3. From |a| 2^s = P + rm 2^s and P = q |b| 2^s (M = 2^s > 0):
;    |a| = q |b| + rm; with 0 <= rm < |b|, q and rm are the quotient and
;    remainder of |a| by |b|, and 0 <= q <= |a|, so q fits the XLEN bits
;    of the register (|a| < 2^XLEN).
(push)
(declare-const a Int) (declare-const b Int) (declare-const M Int)
(declare-const P Int) (declare-const q Int) (declare-const rm Int)
(assert (and (>= a 0) (> b 0) (> M 0)))
(assert (= (* a M) (+ P (* rm M))))
(assert (= P (* (* q b) M)))
(assert (not (= a (+ (* q b) rm))))
(check-sat)
(pop)
(push)
(declare-const a Int) (declare-const b Int) (declare-const q Int) (declare-const rm Int)
(assert (and (>= a 0) (> b 0)))
(assert (= a (+ (* q b) rm)))
(assert (and (<= 0 rm) (< rm b)))
(assert (not (and (= q (div a b)) (= rm (mod a b)) (<= 0 q) (<= q a))))
(check-sat)
(pop)

; 4. RISC-V's division rounds toward zero: for b /= 0 its quotient Q and
;    remainder R are the integers with a = Q b + R, |R| < |b| and R zero
;    or of a's sign (unique: the second check). The design's results,
;    Q = +-(|a| div |b|) (negated when the signs differ) and
;    R = +-(|a| mod |b|) (negated when a < 0), are those.
(push)
(declare-const a Int) (declare-const b Int)
(define-fun mag ((x Int)) Int (ite (< x 0) (- x) x))
(define-fun riscv ((a Int) (b Int) (Q Int) (R Int)) Bool
  (and (= a (+ (* Q b) R)) (< (mag R) (mag b))
       (or (= R 0) (= (< R 0) (< a 0)))))
(assert (not (= b 0)))
(assert (not (riscv a b
                    (ite (= (< a 0) (< b 0)) (div (mag a) (mag b)) (- (div (mag a) (mag b))))
                    (ite (< a 0) (- (mod (mag a) (mag b))) (mod (mag a) (mag b))))))
(check-sat)
(pop)
(push)
(declare-const a Int) (declare-const b Int)
(declare-const Q1 Int) (declare-const R1 Int) (declare-const Q2 Int) (declare-const R2 Int)
(define-fun mag ((x Int)) Int (ite (< x 0) (- x) x))
(define-fun riscv ((a Int) (b Int) (Q Int) (R Int)) Bool
  (and (= a (+ (* Q b) R)) (< (mag R) (mag b))
       (or (= R 0) (= (< R 0) (< a 0)))))
(assert (not (= b 0)))
(assert (riscv a b Q1 R1))
(assert (riscv a b Q2 R2))
(assert (not (and (= Q1 Q2) (= R1 R2))))
(check-sat)
(pop)

; 5. In XLEN bits: the quotient's magnitude q <= |a| <= 2^(XLEN-1) for
;    signed operands, so -q mod 2^XLEN is RISC-V's quotient bits, the
;    most negative by -1 included (q = 2^(XLEN-1), whose bits are the most
;    negative's: RISC-V's result for that overflow).
(push)
(declare-const q Int) (declare-const N Int)
(assert (and (> N 1) (<= 0 q) (< q N)))
(assert (not (= (mod (- q) N) (mod (- N q) N))))
(check-sat)
(pop)
