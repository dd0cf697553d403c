-- Database of the local backend stand-in: the cloud form of every synced
-- table, the accounts and sessions of the stand-in's sign-in, the records of
-- the file store, the row-level policies that keep companies apart and give
-- each role its part of its company, and the stored procedures the program
-- calls.
--
-- Loaded by devbackend-ctl.sh into a fresh database owned by devbackend_owner,
-- connected as that role. The roles themselves are created by the script:
--   devbackend_owner   owns every object; the server connects as it and uses
--                      it directly only for sign-in, file records and resets.
--   devbackend_api     has no login; every REST request and procedure call of
--                      the office, the operator or a signed-out caller runs
--                      as it (SET LOCAL ROLE), so the policies below apply.
--   devbackend_client  has no login; the requests of a client run as it. It
--                      lacks the read privilege on the password columns of
--                      other accounts (see "Privileges" below).
--   devbackend_technician  has no login; the requests of a technician run as
--                      it. It lacks the read privilege on every password
--                      column; its own hash it reads through
--                      auth.own_technician_login_password().
-- Per request the server sets request.company_code, request.user_id and
-- request.session_id (transaction-local) from the verified access token.
--
-- Cloud tables differ from the local ones: date-times are `timestamp without
-- time zone` (the program sends local ISO texts), booleans are boolean, file
-- columns hold object paths, two child tables carry company_code, and only
-- the three intervention child tables reference their parent (rows of other
-- tables arrive in any order, as on the devices).

\set ON_ERROR_STOP on
SET client_min_messages = warning;

CREATE SCHEMA auth;
CREATE SCHEMA storage;

-- Request context -----------------------------------------------------------

CREATE FUNCTION auth.request_company() RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT coalesce(current_setting('request.company_code', true), '')
$$;

-- Accounts of the stand-in's sign-in ---------------------------------------

-- One account per company and login e-mail (the operator's under the company
-- code SUPERADMIN). source_secret is the stored password hash that the
-- account was last verified against and subject_id the id of the synced row
-- that held it (company_licenses, technicians or clients; NULL for the
-- operator); the account stays valid while that row still holds the login
-- and the hash (and, for a technician, is active).
CREATE TABLE auth.users (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  email text NOT NULL UNIQUE,
  encrypted_password text NOT NULL,
  company_code text NOT NULL,
  login_email text NOT NULL,
  app_role text NOT NULL,
  source_secret text,
  subject_id bigint,
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now(),
  last_sign_in_at timestamptz,
  UNIQUE (company_code, login_email)
);

CREATE TABLE auth.sessions (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  created_at timestamptz NOT NULL DEFAULT now(),
  revoked_at timestamptz
);

-- Refresh tokens are kept only as their SHA-256; each is usable once.
CREATE TABLE auth.refresh_tokens (
  token_hash text PRIMARY KEY,
  session_id uuid NOT NULL REFERENCES auth.sessions (id) ON DELETE CASCADE,
  created_at timestamptz NOT NULL DEFAULT now(),
  used_at timestamptz
);

-- File store records ----------------------------------------------------------

-- An upload URL was handed out; the bytes wait under pending/ until commit.
CREATE TABLE storage.pending_uploads (
  path text PRIMARY KEY,
  content_type text NOT NULL,
  size bigint NOT NULL,
  requested_by uuid,
  requested_at timestamptz NOT NULL DEFAULT now()
);

-- A committed object, readable through download URLs.
CREATE TABLE storage.objects (
  path text PRIMARY KEY,
  bucket text NOT NULL,
  content_type text NOT NULL,
  size bigint NOT NULL,
  committed_by uuid,
  committed_at timestamptz NOT NULL DEFAULT now()
);

-- Synced tables, in the order the program pulls them ------------------------

CREATE TABLE public.company_licenses (
  id bigint PRIMARY KEY,
  company_code text NOT NULL UNIQUE,
  company_name text NOT NULL,
  activated_at timestamp without time zone NOT NULL,
  admin_email text,
  admin_password text,
  demo_rows jsonb,
  deletion_scheduled_for timestamp without time zone
);

CREATE TABLE public.clients (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO',
  name text NOT NULL,
  address text,
  city text,
  province text,
  latitude double precision,
  longitude double precision,
  phone text,
  contact_name text,
  contact_phone text,
  qr_code_required boolean NOT NULL DEFAULT false,
  notice_hours bigint NOT NULL DEFAULT 24,
  login_email text,
  login_password text,
  notes text,
  language text,
  created_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE TABLE public.client_contract_stations (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO',
  client_id bigint NOT NULL,
  activity_type text NOT NULL,
  station_code text NOT NULL,
  label text NOT NULL,
  article_code text,
  qr_code_value text,
  created_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP,
  UNIQUE (client_id, activity_type, station_code)
);

CREATE TABLE public.technicians (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO',
  full_name text NOT NULL,
  technician_code text NOT NULL,
  phone_number text,
  login_email text,
  login_password text,
  hire_date timestamp without time zone,
  is_active boolean NOT NULL DEFAULT true,
  created_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE TABLE public.technician_attendances (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO',
  technician_id bigint NOT NULL,
  technician_name text NOT NULL,
  clock_in_at timestamp without time zone NOT NULL,
  clock_in_rounded timestamp without time zone NOT NULL,
  clock_out_at timestamp without time zone,
  clock_out_rounded timestamp without time zone,
  break_minutes bigint NOT NULL DEFAULT 0,
  created_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE TABLE public.technician_expenses (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO',
  attendance_id bigint NOT NULL,
  technician_id bigint NOT NULL,
  amount double precision NOT NULL,
  description text,
  reimbursed boolean NOT NULL DEFAULT false,
  reimbursed_at timestamp without time zone,
  created_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE TABLE public.interventions (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO',
  client_id bigint,
  client_name text NOT NULL,
  client_address text,
  client_contact_name text,
  client_contact_phone text,
  qr_code_required boolean NOT NULL DEFAULT false,
  assigned_technician text,
  scheduled_at timestamp without time zone,
  office_notes text,
  start_latitude double precision,
  start_longitude double precision,
  started_at timestamp without time zone,
  end_latitude double precision,
  end_longitude double precision,
  ended_at timestamp without time zone,
  technician_notes text,
  technician_signature_path text,
  client_signature_path text,
  pdf_remote_path text,
  status text NOT NULL DEFAULT 'inProgress',
  approval_status text NOT NULL DEFAULT 'notSubmitted',
  approved_at timestamp without time zone,
  rejection_note text,
  created_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP,
  completed_at timestamp without time zone
);

CREATE TABLE public.intervention_activities (
  id bigint PRIMARY KEY,
  intervention_id bigint NOT NULL REFERENCES public.interventions (id) ON DELETE CASCADE,
  activity_type text NOT NULL,
  completed boolean NOT NULL DEFAULT false,
  completed_at timestamp without time zone,
  note text,
  selected_article_code text,
  UNIQUE (intervention_id, activity_type)
);

CREATE TABLE public.custom_activity_types (
  id bigint PRIMARY KEY,
  company_code text NOT NULL,
  name text NOT NULL,
  default_article_code text,
  sort_order bigint NOT NULL DEFAULT 0,
  archived boolean NOT NULL DEFAULT false,
  created_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP,
  updated_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE TABLE public.intervention_custom_activities (
  id bigint PRIMARY KEY,
  intervention_id bigint NOT NULL REFERENCES public.interventions (id) ON DELETE CASCADE,
  custom_activity_id bigint NOT NULL,
  name text NOT NULL,
  completed boolean NOT NULL DEFAULT false,
  completed_at timestamp without time zone,
  note text,
  selected_article_code text,
  UNIQUE (intervention_id, custom_activity_id)
);

CREATE TABLE public.intervention_stations (
  id bigint PRIMARY KEY,
  intervention_id bigint NOT NULL REFERENCES public.interventions (id) ON DELETE CASCADE,
  activity_type text NOT NULL,
  station_code text NOT NULL,
  label text NOT NULL,
  unlocked_by_qr boolean NOT NULL DEFAULT false,
  verified boolean NOT NULL DEFAULT false,
  bait_consumption text,
  anomaly text NOT NULL DEFAULT 'none',
  anomaly_photo_path text,
  confirmed_at timestamp without time zone,
  selected_article_code text,
  UNIQUE (intervention_id, activity_type, station_code)
);

CREATE TABLE public.warehouse_stock_items (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO',
  article_code text NOT NULL,
  article_name text NOT NULL,
  unit text NOT NULL,
  quantity_on_hand double precision NOT NULL DEFAULT 0.0,
  UNIQUE (company_code, article_code)
);

CREATE TABLE public.warehouse_movements (
  id bigint PRIMARY KEY,
  intervention_id bigint,
  company_code text NOT NULL,
  article_code text NOT NULL,
  quantity double precision NOT NULL,
  reason text NOT NULL,
  occurred_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE TABLE public.tickets (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO',
  client_id bigint NOT NULL,
  title text NOT NULL,
  description text NOT NULL,
  status text NOT NULL DEFAULT 'open',
  created_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE TABLE public.ticket_messages (
  id bigint PRIMARY KEY,
  company_code text NOT NULL,
  ticket_id bigint NOT NULL,
  sender text NOT NULL,
  message text NOT NULL,
  sent_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE TABLE public.adulticide_campaigns (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO',
  client_id bigint,
  client_name text,
  name text NOT NULL,
  assigned_technician text,
  kml_remote_path text,
  technician_path_encoded text,
  technician_path_points_gz text,
  length_meters double precision NOT NULL DEFAULT 0.0,
  tracking_status text NOT NULL DEFAULT 'notStarted',
  approval_status text NOT NULL DEFAULT 'notSubmitted',
  rejection_note text,
  created_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP,
  started_at timestamp without time zone,
  completed_at timestamp without time zone,
  approved_at timestamp without time zone
);

CREATE TABLE public.larvicide_campaigns (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO',
  client_id bigint,
  client_name text,
  name text NOT NULL,
  assigned_technician text,
  approval_status text NOT NULL DEFAULT 'notSubmitted',
  rejection_note text,
  created_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP,
  completed_at timestamp without time zone,
  approved_at timestamp without time zone
);

-- A campaign's points go with it: the program deletes only the campaign's
-- cloud row.
CREATE TABLE public.larvicide_points (
  id bigint PRIMARY KEY,
  company_code text NOT NULL,
  campaign_id bigint NOT NULL REFERENCES public.larvicide_campaigns (id) ON DELETE CASCADE,
  latitude double precision NOT NULL,
  longitude double precision NOT NULL,
  treated boolean NOT NULL,
  recorded_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE TABLE public.article_categories (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO',
  name text NOT NULL,
  created_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP,
  UNIQUE (company_code, name)
);

CREATE TABLE public.article_catalog_items (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO',
  code text NOT NULL,
  name text NOT NULL,
  category text NOT NULL DEFAULT 'Altro',
  photo_placeholder text,
  registration_number text NOT NULL DEFAULT 'N/A',
  active_ingredient text NOT NULL DEFAULT '',
  standard_dose double precision NOT NULL DEFAULT 0.0,
  unit text NOT NULL DEFAULT 'pz',
  critical_stock_threshold double precision NOT NULL DEFAULT 500.0,
  target_activity_type text,
  UNIQUE (company_code, code)
);

CREATE TABLE public.client_documents (
  id bigint PRIMARY KEY,
  company_code text NOT NULL,
  client_id bigint NOT NULL,
  title text NOT NULL,
  file_name text NOT NULL,
  remote_storage_path text NOT NULL,
  file_type text NOT NULL,
  visible_to_technician boolean NOT NULL DEFAULT false,
  is_read_by_client boolean NOT NULL DEFAULT false,
  uploaded_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE TABLE public.company_material_safety_sheets (
  id bigint PRIMARY KEY,
  company_code text NOT NULL,
  title text NOT NULL,
  file_name text NOT NULL,
  remote_storage_path text NOT NULL,
  file_type text NOT NULL,
  uploaded_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE TABLE public.company_branding_settings (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO' UNIQUE,
  display_name text,
  address text,
  vat_number text,
  phone text,
  email text,
  website text,
  footer_note text,
  logo_remote_path text,
  updated_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE TABLE public.company_attendance_settings (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO' UNIQUE,
  gps_check_enabled boolean NOT NULL DEFAULT false,
  latitude double precision,
  longitude double precision,
  radius_meters double precision NOT NULL DEFAULT 100.0,
  holiday_country_code text NOT NULL DEFAULT '',
  holiday_subdivision_code text,
  holidays_checked_at timestamp without time zone,
  updated_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE TABLE public.company_certifications (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO',
  title text NOT NULL,
  remote_storage_path text,
  uploaded_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE TABLE public.company_vehicles (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO',
  plate text NOT NULL,
  make text NOT NULL DEFAULT '',
  model text NOT NULL DEFAULT '',
  assigned_technician_name text,
  insurance_expires_at timestamp without time zone,
  inspection_expires_at timestamp without time zone,
  road_tax_expires_at timestamp without time zone,
  maintenance_expires_at timestamp without time zone,
  notes text,
  created_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP,
  updated_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE TABLE public.company_payroll_settings (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO' UNIQUE,
  night_percent double precision NOT NULL DEFAULT 0.0,
  holiday_percent double precision NOT NULL DEFAULT 0.0,
  night_holiday_percent double precision NOT NULL DEFAULT 0.0,
  overtime_percent double precision NOT NULL DEFAULT 0.0,
  night_overtime_percent double precision NOT NULL DEFAULT 0.0,
  holiday_overtime_percent double precision NOT NULL DEFAULT 0.0,
  night_holiday_overtime_percent double precision NOT NULL DEFAULT 0.0,
  updated_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE TABLE public.company_holidays (
  id bigint PRIMARY KEY,
  company_code text NOT NULL,
  date timestamp without time zone NOT NULL,
  name text NOT NULL,
  status text NOT NULL DEFAULT 'proposed',
  source text NOT NULL DEFAULT 'manual',
  country_code text NOT NULL DEFAULT '',
  subdivision_code text,
  fetched_at timestamp without time zone,
  reviewed_at timestamp without time zone,
  reviewed_by text,
  updated_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP,
  UNIQUE (company_code, date, name)
);

CREATE TABLE public.app_releases (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'PLATFORM',
  platform text NOT NULL,
  version_label text NOT NULL,
  note text,
  file_name text NOT NULL,
  remote_storage_path text NOT NULL,
  uploaded_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP,
  file_ready_at timestamp without time zone
);

CREATE TABLE public.super_admin_settings (
  id bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  slug text NOT NULL DEFAULT 'SUPERADMIN' UNIQUE,
  password_hash text NOT NULL,
  updated_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

-- Company lifecycle tables, read and written directly (not synchronised) ----

-- The published legal documents; url_template holds "{lang}" for the
-- language code. The stand-in's own rows are written by
-- auth.seed_reference_rows() (it knows the address it serves them on).
CREATE TABLE public.legal_documents (
  code text PRIMARY KEY,
  version text NOT NULL,
  url_template text NOT NULL,
  requires_acceptance boolean NOT NULL DEFAULT true,
  sort_order integer NOT NULL DEFAULT 0
);

-- Which version of which document a company accepted, and when.
CREATE TABLE public.legal_acceptances (
  id bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  company_code text NOT NULL,
  document_code text NOT NULL,
  version text NOT NULL,
  clauses_approved boolean NOT NULL DEFAULT false,
  accepted_by text,
  accepted_at timestamptz NOT NULL DEFAULT now(),
  UNIQUE (company_code, document_code, version)
);

-- The operator's invoicing data: one row, id 1. next_progressive is the
-- transmission progressive of the next invoice; only billing_issue_invoice
-- advances it (the request roles hold no privilege on the column).
CREATE TABLE public.billing_settings (
  id bigint PRIMARY KEY CHECK (id = 1),
  legal_name text,
  vat_number text,
  tax_code text,
  address text,
  postal_code text,
  city text,
  province text,
  country text NOT NULL DEFAULT 'IT',
  iban text,
  payment_days integer NOT NULL DEFAULT 30,
  charge_stamp_duty boolean NOT NULL DEFAULT true,
  next_number bigint NOT NULL DEFAULT 1,
  number_year integer,
  number_format text NOT NULL DEFAULT '{n}',
  next_progressive bigint NOT NULL DEFAULT 1 CHECK (next_progressive >= 1),
  updated_at timestamptz
);

-- A company's billing data, the customer of its invoices.
CREATE TABLE public.company_billing_profiles (
  company_code text PRIMARY KEY,
  legal_name text,
  vat_number text,
  tax_code text,
  address text,
  postal_code text,
  city text,
  province text,
  country text NOT NULL DEFAULT 'IT',
  sdi_code text,
  pec text,
  updated_at timestamptz
);

-- Chargeable items: "to_invoice" while they wait, "dismissed" when the
-- operator decides not to invoice them, "invoiced" once an invoice covers
-- them (set by billing_issue_invoice alone, and kept for good).
CREATE TABLE public.billing_items (
  id text PRIMARY KEY DEFAULT gen_random_uuid()::text,
  company_code text NOT NULL,
  created_at timestamptz NOT NULL DEFAULT now(),
  kind text NOT NULL DEFAULT 'renewal',
  plan_code text,
  addon_modules text,
  previous_plan_code text,
  period_from date,
  period_to date,
  quantity numeric(12, 3) NOT NULL DEFAULT 1,
  unit_price numeric(12, 2) NOT NULL DEFAULT 0,
  amount numeric(12, 2) NOT NULL DEFAULT 0,
  reference text,
  status text NOT NULL DEFAULT 'to_invoice' CHECK (status IN ('to_invoice', 'dismissed', 'invoiced')),
  handled_at timestamptz,
  dismissed_note text,
  invoice_id text
);

-- Issued invoices: written by billing_issue_invoice, never changed, kept
-- when their company is deleted.
CREATE TABLE public.invoices (
  id text PRIMARY KEY DEFAULT gen_random_uuid()::text,
  company_code text NOT NULL,
  number text NOT NULL,
  invoice_date date NOT NULL,
  progressive bigint NOT NULL UNIQUE,
  taxable numeric(12, 2) NOT NULL,
  stamp_duty numeric(12, 2) NOT NULL,
  total numeric(12, 2) NOT NULL,
  file_name text NOT NULL,
  xml text NOT NULL,
  item_ids text[] NOT NULL DEFAULT '{}',
  sequence bigint,
  created_at timestamptz NOT NULL DEFAULT now()
);
CREATE UNIQUE INDEX invoices_number_per_year ON public.invoices (number, (extract(year FROM invoice_date)));

-- The support contacts every signed-in user reads: one row, id 1.
CREATE TABLE public.support_contacts (
  id bigint PRIMARY KEY CHECK (id = 1),
  email text,
  whatsapp text,
  updated_at timestamptz
);

-- Problem reports; the log file lives in the bucket "bug-reports" at log_path.
CREATE TABLE public.bug_reports (
  id text PRIMARY KEY,
  created_at timestamptz NOT NULL DEFAULT now(),
  company_code text NOT NULL,
  role text NOT NULL,
  reporter text,
  app_version text,
  platform text,
  note text NOT NULL CHECK (char_length(note) <= 4000),
  log_path text,
  log_bytes bigint,
  status text NOT NULL DEFAULT 'open',
  resolved_at timestamptz
);

-- Sign-ups waiting for their e-mail code, and the companies the sign-up
-- created, outside schema public so that no REST request can name them. A
-- pending sign-up keeps the password only as the program's hash and the
-- code only as its SHA-256.
CREATE SCHEMA signup;

CREATE TABLE signup.pending (
  id uuid PRIMARY KEY,
  created_at timestamptz NOT NULL,
  client_address text NOT NULL,
  company_name text NOT NULL,
  vat_key text NOT NULL,
  country text NOT NULL,
  email text NOT NULL,
  password_hash text NOT NULL,
  code_sha256 text NOT NULL,
  wrong_codes integer NOT NULL DEFAULT 0,
  demo_data boolean NOT NULL,
  language text NOT NULL,
  legal_versions jsonb NOT NULL,
  clauses_approved boolean NOT NULL,
  company_code text
);

-- A VAT number registers one company only, also after that company is gone.
CREATE TABLE signup.registrations (
  vat_key text PRIMARY KEY,
  company_code text NOT NULL,
  created_at timestamptz NOT NULL
);

-- Company folders of the object store whose company was removed, for the
-- server to delete after the removal committed.
CREATE TABLE storage.removed_companies (
  company_code text NOT NULL
);

CREATE INDEX ON public.intervention_activities (intervention_id);
CREATE INDEX ON public.intervention_custom_activities (intervention_id);
CREATE INDEX ON public.intervention_stations (intervention_id);
CREATE INDEX ON public.interventions (client_id);
CREATE INDEX ON public.warehouse_movements (intervention_id);
CREATE INDEX ON public.ticket_messages (ticket_id);
CREATE INDEX ON public.larvicide_points (campaign_id);

-- The account behind a request ------------------------------------------------

-- Whether the synced row an account was verified against still holds the
-- login and the password hash it was verified with: a changed password, a
-- removed row or a deactivated technician ends the account's access.
CREATE FUNCTION auth.account_is_valid(account uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog AS $$
  SELECT coalesce((
    SELECT CASE u.app_role
      WHEN 'superAdmin' THEN
        coalesce((SELECT s.password_hash FROM public.super_admin_settings s
                  WHERE s.slug = 'SUPERADMIN' AND s.password_hash LIKE 'pbkdf2$%'), '')
          = coalesce(u.source_secret, '')
      WHEN 'office' THEN EXISTS (
        SELECT 1 FROM public.company_licenses c
        WHERE c.company_code = u.company_code AND lower(btrim(c.admin_email)) = u.login_email
          AND c.admin_password = u.source_secret)
      WHEN 'technician' THEN EXISTS (
        SELECT 1 FROM public.technicians t
        WHERE t.id = u.subject_id AND t.company_code = u.company_code
          AND lower(t.login_email) = u.login_email AND t.is_active AND t.login_password = u.source_secret)
      WHEN 'client' THEN EXISTS (
        SELECT 1 FROM public.clients c
        WHERE c.id = u.subject_id AND c.company_code = u.company_code
          AND lower(c.login_email) = u.login_email AND c.login_password = u.source_secret)
      ELSE false
    END
    FROM auth.users u WHERE u.id = account
  ), false)
$$;

-- The account of the request's open session, if it may act: the office and
-- the operator while their session is open, a technician or a client only
-- while its account is also valid.
CREATE FUNCTION auth.request_account() RETURNS SETOF auth.users
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog AS $$
  SELECT u.* FROM auth.sessions s JOIN auth.users u ON u.id = s.user_id
  WHERE s.id = nullif(current_setting('request.session_id', true), '')::uuid
    AND u.id = nullif(current_setting('request.user_id', true), '')::uuid
    AND s.revoked_at IS NULL
    AND u.company_code = auth.request_company()
    AND (u.app_role NOT IN ('technician', 'client') OR auth.account_is_valid(u.id))
$$;

-- superAdmin, office, technician or client; NULL when the request may not act.
CREATE FUNCTION auth.request_role() RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT app_role FROM auth.request_account()
$$;

-- The id of the client row of a client's request, else NULL.
CREATE FUNCTION auth.request_client() RETURNS bigint
LANGUAGE sql STABLE AS $$
  SELECT subject_id FROM auth.request_account() WHERE app_role = 'client'
$$;

-- The id of the technician row of a technician's request, else NULL.
CREATE FUNCTION auth.request_technician() RETURNS bigint
LANGUAGE sql STABLE AS $$
  SELECT subject_id FROM auth.request_account() WHERE app_role = 'technician'
$$;

-- Whether a row with that id is stored, whoever may see it: the insert check
-- of an upsert that may only update (the update's own checks then decide).
CREATE FUNCTION auth.row_exists(relation regclass, row_id bigint) RETURNS boolean
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog AS $$
DECLARE found boolean;
BEGIN
  EXECUTE format('SELECT EXISTS (SELECT 1 FROM %s WHERE id = $1)', relation) INTO found USING row_id;
  RETURN found;
END
$$;

-- Rows that a role may update only in part: the columns it does not own keep
-- their stored values, whatever the write carries. The program upserts whole
-- rows when it inserts (and changes only the columns an update wrote), so its
-- whole rows (also from a copy older than the cloud's) land with only the
-- owned columns taken from them. Arguments: the role, then the
-- columns it owns.
CREATE FUNCTION auth.keep_columns_not_owned() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF auth.request_role() IS DISTINCT FROM TG_ARGV[0] THEN
    RETURN NEW;
  END IF;
  RETURN jsonb_populate_record(NEW, to_jsonb(OLD) - TG_ARGV[1:]);
END
$$;

-- Row-level policies ----------------------------------------------------------
--
-- Each role's access, as the program's screens of that role read and write:
--   operator    every row of every company;
--   office      every row of its company;
--   technician  reads every row of its company (of client documents, those
--               visible to technicians); writes the field work
--               (interventions and their children, stock and movements,
--               campaigns and their points, contract stations' QR codes),
--               its own attendance and expenses, its own password, and
--               holiday proposals;
--   client      reads its company's registry row, catalogue, branding,
--               certifications and safety sheets, and the rows of its own
--               client: the client row, its interventions with their
--               children and movements, tickets and their messages,
--               campaigns and points, documents; writes its tickets and
--               messages, its documents' read marks and its own password
--               and language.
-- The account functions stand in scalar subqueries so that they run once per
-- statement, not once per row. psql fills in these variables:

\set role '(SELECT auth.request_role())'
\set company 'auth.request_company()'
\set own_client '(SELECT auth.request_client())'
\set own_technician '(SELECT auth.request_technician())'

-- Every table with a company column: the operator and the company's office
-- all rows, the company's technicians reading. Each table also gets an index
-- on its company column. The tables of the company's life outside its daily
-- work (legal acceptances, billing, problem reports) have rules of their own
-- below.
DO $$
DECLARE t text;
BEGIN
  FOR t IN SELECT c.relname FROM pg_class c
           JOIN pg_namespace n ON n.oid = c.relnamespace
           JOIN pg_attribute a ON a.attrelid = c.oid AND a.attname = 'company_code'
           WHERE n.nspname = 'public' AND c.relkind = 'r'
             AND c.relname NOT IN ('app_releases', 'legal_acceptances', 'company_billing_profiles',
                                   'billing_items', 'invoices', 'bug_reports')
  LOOP
    EXECUTE format('CREATE INDEX ON public.%I (company_code)', t);
    EXECUTE format('ALTER TABLE public.%I ENABLE ROW LEVEL SECURITY', t);
    EXECUTE format($p$CREATE POLICY full_access ON public.%I
      USING ((SELECT auth.request_role()) = 'superAdmin'
             OR ((SELECT auth.request_role()) = 'office' AND company_code = auth.request_company()))
      WITH CHECK ((SELECT auth.request_role()) = 'superAdmin'
             OR ((SELECT auth.request_role()) = 'office' AND company_code = auth.request_company()))$p$, t);
    EXECUTE format($p$CREATE POLICY technician_reads ON public.%I FOR SELECT
      USING ((SELECT auth.request_role()) = 'technician' AND company_code = auth.request_company())$p$, t);
  END LOOP;
END
$$;

-- Only the operator removes a company.
CREATE POLICY operator_removes_companies ON public.company_licenses AS RESTRICTIVE
  FOR DELETE USING (:role = 'superAdmin');

-- Technicians: the field work of their company.
DO $$
DECLARE t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['interventions', 'warehouse_stock_items', 'warehouse_movements',
                           'larvicide_campaigns', 'adulticide_campaigns', 'larvicide_points']
  LOOP
    EXECUTE format($p$CREATE POLICY technician_inserts ON public.%I FOR INSERT
      WITH CHECK ((SELECT auth.request_role()) = 'technician' AND company_code = auth.request_company())$p$, t);
    EXECUTE format($p$CREATE POLICY technician_updates ON public.%I FOR UPDATE
      USING ((SELECT auth.request_role()) = 'technician' AND company_code = auth.request_company())
      WITH CHECK ((SELECT auth.request_role()) = 'technician' AND company_code = auth.request_company())$p$, t);
  END LOOP;
  -- Its own shifts and expenses, which it also deletes.
  FOREACH t IN ARRAY ARRAY['technician_attendances', 'technician_expenses']
  LOOP
    EXECUTE format($p$CREATE POLICY technician_own_rows ON public.%I
      USING ((SELECT auth.request_role()) = 'technician' AND company_code = auth.request_company()
             AND technician_id = (SELECT auth.request_technician()))
      WITH CHECK ((SELECT auth.request_role()) = 'technician' AND company_code = auth.request_company()
             AND technician_id = (SELECT auth.request_technician()))$p$, t);
  END LOOP;
END
$$;

-- Undoing an activity removes its stock discharge.
CREATE POLICY technician_deletes ON public.warehouse_movements FOR DELETE
  USING (:role = 'technician' AND company_code = :company);

-- Rows a role may update only in part: among the company's rows, those for
-- which reach holds, taking from each write only the columns the role owns
-- (the others keep their stored values). The program upserts whole rows,
-- and an upsert passes the insert check also when it ends in an update: the
-- insert check admits the reached rows that are already stored.
CREATE PROCEDURE pg_temp.allow_partial_updates(tbl text, app_role text, reach text, owned text[])
LANGUAGE plpgsql AS $$
DECLARE
  reached text := format('(SELECT auth.request_role()) = %L AND company_code = auth.request_company() AND %s',
                         app_role, reach);
BEGIN
  EXECUTE format('CREATE POLICY %I ON public.%I FOR INSERT WITH CHECK (%s AND auth.row_exists(%L, id))',
                 app_role || '_upserts_stored_rows', tbl, reached, 'public.' || tbl);
  EXECUTE format('CREATE POLICY %I ON public.%I FOR UPDATE USING (%s) WITH CHECK (%s)',
                 app_role || '_updates_owned_columns', tbl, reached, reached);
  EXECUTE format('CREATE TRIGGER %I BEFORE UPDATE ON public.%I FOR EACH ROW
                  EXECUTE FUNCTION auth.keep_columns_not_owned(%s)',
                 app_role || '_keeps_columns_not_owned', tbl,
                 (SELECT string_agg(quote_literal(c), ', ') FROM unnest(ARRAY[app_role] || owned) c));
END
$$;

-- Its own row, of which it owns only the password; the QR code that the
-- first scan of a station enrols on its contract; holidays that the recheck
-- of its device proposes or refreshes (their review stays the office's).
CALL pg_temp.allow_partial_updates('technicians', 'technician', 'id = (SELECT auth.request_technician())',
                                   ARRAY['login_password']);
CALL pg_temp.allow_partial_updates('client_contract_stations', 'technician', 'true', ARRAY['qr_code_value']);
CALL pg_temp.allow_partial_updates('company_holidays', 'technician', 'true',
                                   ARRAY['source', 'country_code', 'subdivision_code', 'fetched_at', 'updated_at']);
CREATE POLICY technician_proposes_holidays ON public.company_holidays FOR INSERT
  WITH CHECK (:role = 'technician' AND company_code = :company
              AND status = 'proposed' AND reviewed_at IS NULL AND reviewed_by IS NULL);

-- Clients: the company rows their portal shows ...
DO $$
DECLARE t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['company_licenses', 'article_catalog_items', 'company_branding_settings',
                           'company_certifications', 'company_material_safety_sheets']
  LOOP
    EXECUTE format($p$CREATE POLICY client_reads ON public.%I FOR SELECT
      USING ((SELECT auth.request_role()) = 'client' AND company_code = auth.request_company())$p$, t);
  END LOOP;
  -- ... and the rows of their own client.
  FOREACH t IN ARRAY ARRAY['interventions', 'tickets', 'adulticide_campaigns', 'larvicide_campaigns',
                           'client_documents']
  LOOP
    EXECUTE format($p$CREATE POLICY client_reads ON public.%I FOR SELECT
      USING ((SELECT auth.request_role()) = 'client' AND company_code = auth.request_company()
             AND client_id = (SELECT auth.request_client()))$p$, t);
  END LOOP;
END
$$;

-- A client document reaches a technician only when the office marked it
-- visible to technicians: the switch keeps the others off their devices.
CREATE POLICY technician_sees_visible_documents ON public.client_documents AS RESTRICTIVE FOR SELECT
  USING (:role IS DISTINCT FROM 'technician' OR visible_to_technician);

-- Rows that belong to a client through their parent: visible when the parent
-- is (the parent's own policies decide).
CREATE POLICY client_reads ON public.warehouse_movements FOR SELECT
  USING (:role = 'client' AND company_code = :company
         AND EXISTS (SELECT 1 FROM public.interventions i WHERE i.id = intervention_id));
CREATE POLICY client_reads ON public.ticket_messages FOR SELECT
  USING (:role = 'client' AND company_code = :company
         AND EXISTS (SELECT 1 FROM public.tickets k WHERE k.id = ticket_id));
CREATE POLICY client_reads ON public.larvicide_points FOR SELECT
  USING (:role = 'client' AND company_code = :company
         AND EXISTS (SELECT 1 FROM public.larvicide_campaigns c WHERE c.id = campaign_id));

-- Its own client row, of which it owns its password and language; the read
-- mark of its documents; its tickets, which it opens and closes; its
-- messages on its tickets, in its own name (a message once sent stays as it
-- is: a push sent again changes nothing).
CREATE POLICY client_own_row ON public.clients FOR SELECT
  USING (:role = 'client' AND company_code = :company AND id = :own_client);
CALL pg_temp.allow_partial_updates('clients', 'client', 'id = (SELECT auth.request_client())',
                                   ARRAY['login_password', 'language']);
CALL pg_temp.allow_partial_updates('client_documents', 'client', 'client_id = (SELECT auth.request_client())',
                                   ARRAY['is_read_by_client']);
CALL pg_temp.allow_partial_updates('tickets', 'client', 'client_id = (SELECT auth.request_client())',
                                   ARRAY['status']);
CREATE POLICY client_opens_tickets ON public.tickets FOR INSERT
  WITH CHECK (:role = 'client' AND company_code = :company AND client_id = :own_client);
CALL pg_temp.allow_partial_updates(
  'ticket_messages', 'client',
  $$sender = 'client' AND EXISTS (SELECT 1 FROM public.tickets k WHERE k.id = ticket_id)$$, '{}');
CREATE POLICY client_writes_messages ON public.ticket_messages FOR INSERT
  WITH CHECK (:role = 'client' AND company_code = :company AND sender = 'client'
              AND EXISTS (SELECT 1 FROM public.tickets k WHERE k.id = ticket_id));

-- Intervention children have no company column: a child row belongs to the
-- company (and the client) of its intervention and is reached only through
-- it. The reference cascades, so a deleted intervention takes its children
-- along and a later intervention with the same id never finds any. The
-- parent must be in the cloud before its children.
DO $$
DECLARE t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['intervention_activities', 'intervention_custom_activities',
                           'intervention_stations']
  LOOP
    EXECUTE format('ALTER TABLE public.%I ENABLE ROW LEVEL SECURITY', t);
    EXECUTE format($p$CREATE POLICY parent_visible ON public.%I FOR SELECT
      USING (EXISTS (SELECT 1 FROM public.interventions i WHERE i.id = intervention_id))$p$, t);
    EXECUTE format($p$CREATE POLICY field_work_inserts ON public.%I FOR INSERT
      WITH CHECK ((SELECT auth.request_role()) IN ('superAdmin', 'office', 'technician')
                  AND EXISTS (SELECT 1 FROM public.interventions i WHERE i.id = intervention_id))$p$, t);
    EXECUTE format($p$CREATE POLICY field_work_updates ON public.%I FOR UPDATE
      USING ((SELECT auth.request_role()) IN ('superAdmin', 'office', 'technician')
             AND EXISTS (SELECT 1 FROM public.interventions i WHERE i.id = intervention_id))
      WITH CHECK ((SELECT auth.request_role()) IN ('superAdmin', 'office', 'technician')
                  AND EXISTS (SELECT 1 FROM public.interventions i WHERE i.id = intervention_id))$p$, t);
    EXECUTE format($p$CREATE POLICY office_deletes ON public.%I FOR DELETE
      USING ((SELECT auth.request_role()) IN ('superAdmin', 'office')
             AND EXISTS (SELECT 1 FROM public.interventions i WHERE i.id = intervention_id))$p$, t);
  END LOOP;
END
$$;

-- Installer releases are read by every signed-in user and written by the
-- operator alone.
ALTER TABLE public.app_releases ENABLE ROW LEVEL SECURITY;
CREATE POLICY releases_read ON public.app_releases FOR SELECT USING (:role IS NOT NULL);
CREATE POLICY releases_write ON public.app_releases
  USING (:role = 'superAdmin') WITH CHECK (:role = 'superAdmin');

-- An installer becomes downloadable once its object is committed: the commit
-- marks the rows that exist by then, and a row that arrives (or is written
-- again) after its object was committed is marked on its way in.
CREATE FUNCTION auth.mark_release_ready() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
BEGIN
  IF NEW.file_ready_at IS NULL
     AND EXISTS (SELECT 1 FROM storage.objects o WHERE o.path = NEW.remote_storage_path) THEN
    NEW.file_ready_at := auth.request_now()::timestamp without time zone;
  END IF;
  RETURN NEW;
END
$$;
CREATE TRIGGER mark_release_ready BEFORE INSERT OR UPDATE ON public.app_releases
  FOR EACH ROW EXECUTE FUNCTION auth.mark_release_ready();

-- The operator's settings hold the operator's password hash.
ALTER TABLE public.super_admin_settings ENABLE ROW LEVEL SECURITY;
CREATE POLICY operator_only ON public.super_admin_settings
  USING (:role = 'superAdmin') WITH CHECK (:role = 'superAdmin');

-- Legal documents are public; the operator publishes them. A company's
-- acceptances are read by its office and recorded by vantoro_accept_legal
-- and the sign-up.
ALTER TABLE public.legal_documents ENABLE ROW LEVEL SECURITY;
CREATE POLICY documents_read ON public.legal_documents FOR SELECT USING (true);
CREATE POLICY documents_write ON public.legal_documents
  USING (:role = 'superAdmin') WITH CHECK (:role = 'superAdmin');
CREATE INDEX ON public.legal_acceptances (company_code);
ALTER TABLE public.legal_acceptances ENABLE ROW LEVEL SECURITY;
CREATE POLICY operator_all ON public.legal_acceptances
  USING (:role = 'superAdmin') WITH CHECK (:role = 'superAdmin');
CREATE POLICY office_reads ON public.legal_acceptances FOR SELECT
  USING (:role = 'office' AND company_code = :company);

-- Invoicing belongs to the operator; a company's office keeps its own
-- billing profile.
ALTER TABLE public.billing_settings ENABLE ROW LEVEL SECURITY;
CREATE POLICY operator_only ON public.billing_settings
  USING (:role = 'superAdmin') WITH CHECK (:role = 'superAdmin');
CREATE INDEX ON public.billing_items (company_code);
ALTER TABLE public.billing_items ENABLE ROW LEVEL SECURITY;
CREATE POLICY operator_only ON public.billing_items
  USING (:role = 'superAdmin') WITH CHECK (:role = 'superAdmin');
CREATE INDEX ON public.invoices (company_code);
ALTER TABLE public.invoices ENABLE ROW LEVEL SECURITY;
CREATE POLICY operator_reads ON public.invoices FOR SELECT USING (:role = 'superAdmin');
ALTER TABLE public.company_billing_profiles ENABLE ROW LEVEL SECURITY;
CREATE POLICY operator_or_own_office ON public.company_billing_profiles
  USING (:role = 'superAdmin' OR (:role = 'office' AND company_code = :company))
  WITH CHECK (:role = 'superAdmin' OR (:role = 'office' AND company_code = :company));

-- An item that an invoice covers stays as the invoice left it; only the
-- invoicing procedure marks items invoiced.
CREATE FUNCTION auth.keep_invoiced_items() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF coalesce(current_setting('vantoro.issuing_invoice', true), '') = 'on' THEN
    RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
  END IF;
  IF TG_OP <> 'INSERT' AND OLD.status = 'invoiced' THEN
    RAISE EXCEPTION 'VANTORO_ITEM_INVOICED: an invoiced item keeps its status' USING ERRCODE = '42501';
  END IF;
  IF TG_OP <> 'DELETE' AND NEW.status = 'invoiced' THEN
    RAISE EXCEPTION 'VANTORO_ITEM_INVOICED: items are invoiced by issuing an invoice' USING ERRCODE = '42501';
  END IF;
  RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
END
$$;
CREATE TRIGGER keep_invoiced_items BEFORE INSERT OR UPDATE OR DELETE ON public.billing_items
  FOR EACH ROW EXECUTE FUNCTION auth.keep_invoiced_items();

-- Support contacts: every signed-in account reads the one row, the operator
-- updates it; nobody inserts or deletes (see the privileges below).
ALTER TABLE public.support_contacts ENABLE ROW LEVEL SECURITY;
CREATE POLICY signed_in_reads ON public.support_contacts FOR SELECT USING (:role IS NOT NULL);
CREATE POLICY operator_updates ON public.support_contacts FOR UPDATE
  USING (:role = 'superAdmin') WITH CHECK (:role = 'superAdmin');

-- Problem reports: every signed-in account sends them for its own company,
-- in its own role's name ("superadmin" for the operator), with its log at
-- "<company>/bug-reports/<id>.log" or none; only the operator reads,
-- resolves and deletes them.
CREATE FUNCTION auth.request_report_role() RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT CASE auth.request_role() WHEN 'superAdmin' THEN 'superadmin' ELSE auth.request_role() END
$$;
CREATE INDEX ON public.bug_reports (company_code);
ALTER TABLE public.bug_reports ENABLE ROW LEVEL SECURITY;
CREATE POLICY sender_inserts ON public.bug_reports FOR INSERT
  WITH CHECK (:role IS NOT NULL AND company_code = :company AND role = (SELECT auth.request_report_role())
              AND (log_path IS NULL OR log_path = company_code || '/bug-reports/' || id || '.log'));
CREATE POLICY operator_reads ON public.bug_reports FOR SELECT USING (:role = 'superAdmin');
CREATE POLICY operator_updates ON public.bug_reports FOR UPDATE
  USING (:role = 'superAdmin') WITH CHECK (:role = 'superAdmin');
CREATE POLICY operator_deletes ON public.bug_reports FOR DELETE USING (:role = 'superAdmin');

-- Whether a row the caller may read refers to the object at that path: the
-- files a client's program fetches are those of its own rows and its
-- portal's (the file store asks this as the caller).
CREATE FUNCTION auth.file_is_referenced(object_path text) RETURNS boolean
LANGUAGE sql STABLE AS $$
  SELECT EXISTS (SELECT 1 FROM public.interventions
                 WHERE object_path IN (technician_signature_path, client_signature_path, pdf_remote_path))
      OR EXISTS (SELECT 1 FROM public.intervention_stations WHERE anomaly_photo_path = object_path)
      OR EXISTS (SELECT 1 FROM public.client_documents WHERE remote_storage_path = object_path)
      OR EXISTS (SELECT 1 FROM public.company_material_safety_sheets WHERE remote_storage_path = object_path)
      OR EXISTS (SELECT 1 FROM public.company_certifications WHERE remote_storage_path = object_path)
      OR EXISTS (SELECT 1 FROM public.company_branding_settings WHERE logo_remote_path = object_path)
      OR EXISTS (SELECT 1 FROM public.adulticide_campaigns WHERE kml_remote_path = object_path)
      OR EXISTS (SELECT 1 FROM public.article_catalog_items WHERE photo_placeholder = object_path)
$$;

-- A technician's own password hash, which its device needs to sign its user
-- in offline; the technician's request role reads no password column itself,
-- so no other account's hash reaches its devices (the REST layer answers
-- this value in the technician's own row only).
CREATE FUNCTION auth.own_technician_login_password() RETURNS text
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog AS $$
  SELECT t.login_password FROM public.technicians t WHERE t.id = auth.request_technician()
$$;

-- Stored procedures -----------------------------------------------------------

-- True while the caller's session is open and its account valid
-- (auth.account_is_valid): a changed password, a removed or deactivated
-- account ends the session.
CREATE FUNCTION public.current_session_is_valid() RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog AS $$
  SELECT coalesce((
    SELECT auth.account_is_valid(s.user_id)
    FROM auth.sessions s
    WHERE s.id = nullif(current_setting('request.session_id', true), '')::uuid AND s.revoked_at IS NULL
  ), false)
$$;

-- The registry row of the caller's company, also where a select would not
-- show it; a client or a technician receives it without the office's
-- password hash.
CREATE FUNCTION public.current_company_license() RETURNS SETOF public.company_licenses
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog AS $$
  SELECT c.id, c.company_code, c.company_name, c.activated_at, c.admin_email,
         CASE WHEN auth.request_role() IN ('office', 'superAdmin') THEN c.admin_password END,
         c.demo_rows, c.deletion_scheduled_for
  FROM public.company_licenses c
  WHERE c.company_code = auth.request_company() AND auth.request_role() IS NOT NULL
$$;

-- Now as the request sees it: the stand-in's clock, which tests move through
-- the control endpoint (set per request), else the database's.
CREATE FUNCTION auth.request_now() RETURNS timestamptz
LANGUAGE sql STABLE AS $$
  SELECT coalesce(to_timestamp(nullif(current_setting('request.now_ms', true), '')::double precision / 1000),
                  now())
$$;

-- Refuses the call unless the request's role is the one named.
CREATE FUNCTION auth.require_role(wanted text) RETURNS void
LANGUAGE plpgsql STABLE AS $$
BEGIN
  IF auth.request_role() IS DISTINCT FROM wanted THEN
    RAISE EXCEPTION 'VANTORO_FORBIDDEN: not allowed for this account' USING ERRCODE = '42501';
  END IF;
END
$$;

-- The rows the stand-in starts from and a reset restores: the legal
-- documents (pages served under <base>/legal/), the support contacts row and
-- the issuer's settings row.
CREATE FUNCTION auth.seed_reference_rows(base_url text) RETURNS void
LANGUAGE sql AS $$
  INSERT INTO public.legal_documents (code, version, url_template, requires_acceptance, sort_order) VALUES
    ('terms', '2025-01-01', base_url || '/legal/{lang}/terms/', true, 1),
    ('dpa', '2025-01-01', base_url || '/legal/{lang}/dpa/', true, 2),
    ('privacy', '2025-01-01', base_url || '/legal/{lang}/privacy/', true, 3)
  ON CONFLICT (code) DO NOTHING;
  INSERT INTO public.support_contacts (id, email, whatsapp, updated_at)
    VALUES (1, 'support@vantoro.local', NULL, now()) ON CONFLICT (id) DO NOTHING;
  INSERT INTO public.billing_settings (id) VALUES (1) ON CONFLICT (id) DO NOTHING;
$$;

-- The documents the caller's company has not accepted in their current
-- version, as catalogue entries.
CREATE FUNCTION public.vantoro_legal_pending() RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog AS $$
BEGIN
  PERFORM auth.require_role('office');
  RETURN coalesce((
    SELECT jsonb_agg(jsonb_build_object('code', d.code, 'version', d.version, 'url_template', d.url_template,
                                        'requires_acceptance', d.requires_acceptance)
                     ORDER BY d.sort_order, d.code)
    FROM public.legal_documents d
    WHERE d.requires_acceptance
      AND NOT EXISTS (SELECT 1 FROM public.legal_acceptances a
                      WHERE a.company_code = auth.request_company() AND a.document_code = d.code
                        AND a.version = d.version)), '[]'::jsonb);
END
$$;

-- Records the office's acceptance of the current versions of these
-- documents; the terms need the specific approval of their clauses.
CREATE FUNCTION public.vantoro_accept_legal(p_codes jsonb, p_clauses boolean) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
DECLARE
  codes text[];
BEGIN
  PERFORM auth.require_role('office');
  IF p_codes IS NULL OR jsonb_typeof(p_codes) <> 'array'
     OR EXISTS (SELECT 1 FROM jsonb_array_elements(p_codes) e WHERE jsonb_typeof(e) <> 'string') THEN
    RAISE EXCEPTION 'VANTORO_INVALID_CODES: p_codes must be an array of document codes' USING ERRCODE = '22023';
  END IF;
  SELECT coalesce(array_agg(DISTINCT e), '{}') INTO codes FROM jsonb_array_elements_text(p_codes) e;
  IF EXISTS (SELECT 1 FROM unnest(codes) c WHERE NOT EXISTS (SELECT 1 FROM public.legal_documents d WHERE d.code = c)) THEN
    RAISE EXCEPTION 'VANTORO_UNKNOWN_DOCUMENT: no such legal document' USING ERRCODE = '22023';
  END IF;
  IF 'terms' = ANY (codes) AND NOT coalesce(p_clauses, false) THEN
    RAISE EXCEPTION 'VANTORO_CLAUSES_REQUIRED: the clauses of the terms need their own approval'
      USING ERRCODE = '22023';
  END IF;
  INSERT INTO public.legal_acceptances (company_code, document_code, version, clauses_approved, accepted_by,
                                        accepted_at)
  SELECT auth.request_company(), d.code, d.version, d.code = 'terms' AND coalesce(p_clauses, false),
         (SELECT login_email FROM auth.request_account()), auth.request_now()
  FROM public.legal_documents d WHERE d.code = ANY (codes)
  ON CONFLICT (company_code, document_code, version) DO NOTHING;
END
$$;

-- Hands the creation of the requested sample data to exactly one office
-- device: "requested" turns "seeding" for the one caller that gets true. A
-- claim left in "seeding" for 10 minutes without set_demo_rows (a device that
-- failed midway) may be granted again.
CREATE FUNCTION public.claim_demo_seeding() RETURNS boolean
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
DECLARE
  now_ms bigint := (extract(epoch FROM auth.request_now()) * 1000)::bigint;
  claimed integer;
BEGIN
  PERFORM auth.require_role('office');
  UPDATE public.company_licenses c
  SET demo_rows = jsonb_build_object('state', 'seeding', 'claimed_at_ms', now_ms)
  WHERE c.company_code = auth.request_company()
    AND (c.demo_rows ->> 'state' = 'requested'
         OR (c.demo_rows ->> 'state' = 'seeding'
             AND coalesce((c.demo_rows ->> 'claimed_at_ms')::bigint, 0) <= now_ms - 600000));
  GET DIAGNOSTICS claimed = ROW_COUNT;
  RETURN claimed = 1;
END
$$;

-- Records the sample rows the office created ({"clients": [ids],
-- "article_catalog_items": [ids], "interventions": [ids]}), or forgets them
-- (null).
CREATE FUNCTION public.set_demo_rows(p_rows jsonb) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
BEGIN
  PERFORM auth.require_role('office');
  IF p_rows IS NOT NULL AND (
       jsonb_typeof(p_rows) <> 'object'
       OR EXISTS (SELECT 1 FROM jsonb_each(p_rows) m
                  WHERE m.key NOT IN ('clients', 'article_catalog_items', 'interventions')
                     OR jsonb_typeof(m.value) <> 'array'
                     OR EXISTS (SELECT 1 FROM jsonb_array_elements(m.value) e
                                WHERE jsonb_typeof(e) <> 'number' OR e::text !~ '^-?[0-9]+$'))) THEN
    RAISE EXCEPTION 'VANTORO_INVALID_ROWS: integer id lists under clients, article_catalog_items and interventions'
      USING ERRCODE = '22023';
  END IF;
  UPDATE public.company_licenses
  SET demo_rows = CASE WHEN p_rows IS NULL THEN NULL ELSE jsonb_build_object('state', 'seeded', 'rows', p_rows) END
  WHERE company_code = auth.request_company();
END
$$;

-- Schedules the deletion of the caller's company 30 days from now (a date
-- already set stays), or cancels it.
CREATE FUNCTION public.vantoro_request_company_deletion() RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
BEGIN
  PERFORM auth.require_role('office');
  UPDATE public.company_licenses
  SET deletion_scheduled_for = coalesce(deletion_scheduled_for,
                                        (auth.request_now() + interval '30 days')::timestamp without time zone)
  WHERE company_code = auth.request_company();
END
$$;

CREATE FUNCTION public.vantoro_cancel_company_deletion() RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
BEGIN
  PERFORM auth.require_role('office');
  UPDATE public.company_licenses SET deletion_scheduled_for = NULL WHERE company_code = auth.request_company();
END
$$;

-- Records an issued invoice. One transaction holding the issuer's row: the
-- progressive must be the issuer's next one (else VANTORO_STALE_PROGRESSIVE),
-- the number unused in the invoice date's year (VANTORO_DUPLICATE_NUMBER),
-- every item the customer's and waiting (VANTORO_ITEMS_NOT_INVOICEABLE). The
-- items turn "invoiced" and the progressive advances; with a sequence, the
-- year's next number becomes at least sequence + 1 (an invoice of a year
-- before the current series leaves the series alone).
CREATE FUNCTION public.billing_issue_invoice(
  p_company_code text, p_number text, p_invoice_date date, p_progressive bigint, p_taxable numeric,
  p_stamp_duty numeric, p_total numeric, p_file_name text, p_xml text, p_item_ids jsonb, p_sequence bigint)
RETURNS text
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
DECLARE
  settings public.billing_settings;
  item_ids text[];
  usable integer;
  invoice_year integer := extract(year FROM p_invoice_date)::integer;
  invoice_number text := btrim(p_number);
  new_invoice_id text := gen_random_uuid()::text;
BEGIN
  PERFORM auth.require_role('superAdmin');
  IF p_company_code IS NULL OR invoice_number IS NULL OR invoice_number = '' OR p_invoice_date IS NULL OR p_progressive IS NULL THEN
    RAISE EXCEPTION 'VANTORO_INVALID_INVOICE: company, number, date and progressive are required'
      USING ERRCODE = '22023';
  END IF;
  IF p_item_ids IS NOT NULL AND (jsonb_typeof(p_item_ids) <> 'array'
     OR EXISTS (SELECT 1 FROM jsonb_array_elements(p_item_ids) e WHERE jsonb_typeof(e) <> 'string')) THEN
    RAISE EXCEPTION 'VANTORO_INVALID_ITEMS: p_item_ids must be an array of item ids' USING ERRCODE = '22023';
  END IF;
  INSERT INTO public.billing_settings (id) VALUES (1) ON CONFLICT (id) DO NOTHING;
  SELECT * INTO settings FROM public.billing_settings WHERE id = 1 FOR UPDATE;
  IF p_progressive <> settings.next_progressive THEN
    RAISE EXCEPTION 'VANTORO_STALE_PROGRESSIVE: the next progressive is %', settings.next_progressive
      USING ERRCODE = 'P0001';
  END IF;
  IF EXISTS (SELECT 1 FROM public.invoices i
             WHERE i.number = invoice_number AND extract(year FROM i.invoice_date) = invoice_year) THEN
    RAISE EXCEPTION 'VANTORO_DUPLICATE_NUMBER: number % is already used in %', invoice_number, invoice_year
      USING ERRCODE = 'P0001';
  END IF;
  SELECT coalesce(array_agg(DISTINCT e), '{}') INTO item_ids
  FROM jsonb_array_elements_text(coalesce(p_item_ids, '[]'::jsonb)) e;
  SELECT count(*) INTO usable FROM (
    SELECT 1 FROM public.billing_items b
    WHERE b.id = ANY (item_ids) AND b.company_code = p_company_code AND b.status = 'to_invoice'
    FOR UPDATE) x;
  IF usable <> cardinality(item_ids) THEN
    RAISE EXCEPTION 'VANTORO_ITEMS_NOT_INVOICEABLE: an item is not a waiting item of this company'
      USING ERRCODE = 'P0001';
  END IF;

  INSERT INTO public.invoices (id, company_code, number, invoice_date, progressive, taxable, stamp_duty, total,
                               file_name, xml, item_ids, sequence, created_at)
  VALUES (new_invoice_id, p_company_code, invoice_number, p_invoice_date, p_progressive, p_taxable, p_stamp_duty, p_total,
          p_file_name, p_xml, item_ids, p_sequence, auth.request_now());
  PERFORM set_config('vantoro.issuing_invoice', 'on', true);
  UPDATE public.billing_items SET status = 'invoiced', invoice_id = new_invoice_id, handled_at = auth.request_now()
  WHERE id = ANY (item_ids);
  PERFORM set_config('vantoro.issuing_invoice', '', true);
  UPDATE public.billing_settings s SET
    next_progressive = s.next_progressive + 1,
    next_number = CASE
      WHEN p_sequence IS NULL OR (s.number_year IS NOT NULL AND invoice_year < s.number_year) THEN s.next_number
      WHEN s.number_year IS NULL OR invoice_year > s.number_year THEN p_sequence + 1
      ELSE greatest(s.next_number, p_sequence + 1) END,
    number_year = CASE
      WHEN p_sequence IS NULL OR (s.number_year IS NOT NULL AND invoice_year < s.number_year) THEN s.number_year
      ELSE invoice_year END
  WHERE s.id = 1;
  RETURN new_invoice_id;
END
$$;

-- The removal of a company's registry row by the operator removes the
-- company: its rows of every company table (issued invoices and their
-- items stay, as the law requires), its accounts with their sessions, and its
-- objects (the server deletes their files once the removal committed).
CREATE FUNCTION auth.remove_company_data() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$
DECLARE
  t text;
BEGIN
  IF OLD.company_code IN ('SUPERADMIN', 'PLATFORM') THEN
    RETURN OLD;
  END IF;
  FOR t IN SELECT c.relname FROM pg_class c
           JOIN pg_namespace n ON n.oid = c.relnamespace
           JOIN pg_attribute a ON a.attrelid = c.oid AND a.attname = 'company_code' AND NOT a.attisdropped
           WHERE n.nspname = 'public' AND c.relkind = 'r'
             AND c.relname NOT IN ('company_licenses', 'invoices', 'billing_items', 'app_releases')
  LOOP
    EXECUTE format('DELETE FROM public.%I WHERE company_code = $1', t) USING OLD.company_code;
  END LOOP;
  DELETE FROM auth.users WHERE company_code = OLD.company_code;
  DELETE FROM storage.objects WHERE starts_with(path, OLD.company_code || '/');
  DELETE FROM storage.pending_uploads WHERE starts_with(path, OLD.company_code || '/');
  INSERT INTO storage.removed_companies (company_code) VALUES (OLD.company_code);
  RETURN OLD;
END
$$;
CREATE TRIGGER remove_company_data AFTER DELETE ON public.company_licenses
  FOR EACH ROW EXECUTE FUNCTION auth.remove_company_data();

-- Privileges of the request roles ---------------------------------------------

GRANT USAGE ON SCHEMA public, auth TO devbackend_api, devbackend_client, devbackend_technician;
GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public
  TO devbackend_api, devbackend_client, devbackend_technician;
GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO devbackend_api, devbackend_client, devbackend_technician;
REVOKE EXECUTE ON ALL FUNCTIONS IN SCHEMA public, auth FROM PUBLIC;
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA public, auth TO devbackend_api, devbackend_client, devbackend_technician;

-- A client reads no password column but its own: the policies show it no
-- technician row and no operator setting, and its company's registry row
-- without the office's hash. A technician reads none of them: not the
-- office's hash, not the clients' and not the other technicians' (its own
-- comes through auth.own_technician_login_password()). A select of "*" by
-- either leaves such a column out; naming it (to read, filter or order) is
-- refused. Writing it stays allowed where the policies allow the row.
DO $$
DECLARE
  hidden text[][] := ARRAY[['devbackend_client', 'company_licenses', 'admin_password'],
                           ['devbackend_client', 'technicians', 'login_password'],
                           ['devbackend_client', 'super_admin_settings', 'password_hash'],
                           ['devbackend_technician', 'company_licenses', 'admin_password'],
                           ['devbackend_technician', 'technicians', 'login_password'],
                           ['devbackend_technician', 'clients', 'login_password'],
                           ['devbackend_technician', 'super_admin_settings', 'password_hash']];
  entry text[];
  readable text;
BEGIN
  FOREACH entry SLICE 1 IN ARRAY hidden
  LOOP
    SELECT string_agg(quote_ident(a.attname), ', ' ORDER BY a.attnum) INTO readable
    FROM pg_attribute a
    WHERE a.attrelid = ('public.' || quote_ident(entry[2]))::regclass AND a.attnum > 0
      AND NOT a.attisdropped AND a.attname <> entry[3];
    EXECUTE format('REVOKE SELECT ON public.%I FROM %I', entry[2], entry[1]);
    EXECUTE format('GRANT SELECT (%s) ON public.%I TO %I', readable, entry[2], entry[1]);
  END LOOP;
END
$$;

-- Issued invoices never change and come only from billing_issue_invoice;
-- the support contacts row is never inserted or removed; the issuer's
-- progressive is advanced by billing_issue_invoice alone.
REVOKE INSERT, UPDATE, DELETE ON public.invoices FROM devbackend_api, devbackend_client, devbackend_technician;
REVOKE INSERT, DELETE ON public.support_contacts FROM devbackend_api, devbackend_client, devbackend_technician;
REVOKE INSERT, UPDATE, DELETE ON public.billing_settings
  FROM devbackend_api, devbackend_client, devbackend_technician;
DO $$
DECLARE
  writable text;
BEGIN
  SELECT string_agg(quote_ident(a.attname), ', ' ORDER BY a.attnum) INTO writable
  FROM pg_attribute a
  WHERE a.attrelid = 'public.billing_settings'::regclass AND a.attnum > 0 AND NOT a.attisdropped
    AND a.attname <> 'next_progressive';
  EXECUTE format('GRANT INSERT (%s), UPDATE (%s) ON public.billing_settings TO devbackend_api', writable, writable);
END
$$;
